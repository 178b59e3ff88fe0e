"""Prints the seq of every KeyedSeq sample in the shipped ddsperf capture (run from the repository's root)."""
import json
import pathlib

import Zendrix_Orvanta_Py as zo


class Printer(zo.EngineListener):
    def OnUserDataJson(self, json_text: str) -> None:
        print(json.loads(json_text)["SampleData"]["seq"])


configuration = zo.EngineConfiguration()
configuration.engineOperationMode = zo.RECORD_DISSECTION
configuration.ddsConfigurationFilesPath.append(pathlib.Path("examples/ddsperf/ddsperf_types.xml"))
configuration.enableJsonOutput = True
engine = zo.Orvanta()
engine.Init(configuration)
engine.BindListener(Printer(), zo.ON_USER_DATA_JSON)
engine.Run()
engine.DissectRecordingFile(pathlib.Path("examples/captures/ddsperf_keyedseq.pcap"))  # returns when all are printed
engine.Shutdown()
