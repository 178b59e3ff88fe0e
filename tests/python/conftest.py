"""Fixtures of the Python module's tests: the weather station's DDS-XML files and engines in TYPE_INTROSPECTION."""
import os
import pathlib

import pytest

import Zendrix_Orvanta_Py as zo

DATA_DIR = pathlib.Path(os.environ.get("ZENDRIX_TEST_DATA_DIR", pathlib.Path(__file__).parents[1] / "data"))
STATION_DIR = DATA_DIR / "core" / "introspection"
STATION_FILE = STATION_DIR / "station.xml"


@pytest.fixture(scope="session", autouse=True)
def process_log(tmp_path_factory):
    """The process log goes to a scratch folder instead of the working directory."""
    factory = zo.FactoryConfiguration()
    factory.loggerConfiguration.path = str(tmp_path_factory.mktemp("log"))
    factory.loggerConfiguration.verbosity = zo.LogSeverityLevel.debug
    zo.Orvanta.FinalizeFactory()
    zo.Orvanta.SetFactoryConfiguration(factory)
    yield pathlib.Path(factory.loggerConfiguration.path)
    zo.Orvanta.FinalizeFactory()


def introspection_configuration(json=False, map=False):
    configuration = zo.EngineConfiguration()
    configuration.engineOperationMode = zo.EngineOperationMode.TYPE_INTROSPECTION
    configuration.ddsConfigurationFilesPath.append(str(STATION_FILE))
    configuration.enableJsonOutput = json
    configuration.enableMapOutput = map
    return configuration


@pytest.fixture
def engine():
    """A running engine in TYPE_INTROSPECTION with JSON and map output on."""
    orvanta = zo.Orvanta()
    orvanta.Init(introspection_configuration(json=True, map=True))
    orvanta.Run()
    yield orvanta
    orvanta.Shutdown()
