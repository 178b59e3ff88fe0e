"""Plain threading code against one engine object: calls made while another thread shuts the engine down either
complete or raise the not-initialised error; the interpreter never crashes. The race runs in a child interpreter
bounded in time, so that a crash or a hang fails the test instead of taking pytest down with it."""
import subprocess
import sys
import textwrap

from conftest import DATA_DIR

TYPES = DATA_DIR / "xml" / "ddsperf" / "ddsperf_types.xml"
CAPTURE = DATA_DIR / "capture" / "ddsperf_keyedseq.pcap"

RACE = textwrap.dedent("""
    import sys, threading
    import Zendrix_Orvanta_Py as zo

    factory = zo.FactoryConfiguration()
    factory.loggerConfiguration.path = sys.argv[1]
    zo.Orvanta.SetFactoryConfiguration(factory)
    configuration = zo.EngineConfiguration()
    configuration.engineOperationMode = zo.RECORD_DISSECTION
    configuration.ddsConfigurationFilesPath.append(sys.argv[2])
    configuration.enableJsonOutput = True

    refusals = {
        "GetDiscoveredWritersInfo": "GetDiscoveredWritersInfo Engine is not initialized",
        "GetTypesBasicInfo": "Engine is not initialized / running",
        "GetNextDissectedSample": "Engine is not initialized / running",
        "AddWriterDiscoveryData": "AddWriterDiscoveryData Engine is not initialized",
        "UnbindListener": "Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized",
    }
    calls = [
        ("GetDiscoveredWritersInfo", lambda e: e.GetDiscoveredWritersInfo()),
        ("GetTypesBasicInfo", lambda e: e.GetTypesBasicInfo()),
        ("GetNextDissectedSample", lambda e: e.GetNextDissectedSample()),
        ("GetReadersInfo", lambda e: e.GetReadersInfo()),
        ("AddWriterDiscoveryData",
         lambda e: e.AddWriterDiscoveryData("0102030405060708090a0b0c00000102", "Racing", "KeyedSeq")),
        ("UnbindListener", lambda e: e.UnbindListener()),
    ]
    completed = refused = 0
    unexpected = []
    lock = threading.Lock()

    def caller(engine, offset, ready):
        global completed, refused
        ready.wait()
        for round in range(200 * len(calls)):
            name, call = calls[(round + offset) % len(calls)]
            try:
                call(engine)
                with lock:
                    completed += 1
            except RuntimeError as error:
                with lock:
                    refused += 1
                    if str(error) != refusals.get(name):
                        unexpected.append(name + ": " + str(error))
                return

    trials = int(sys.argv[4])
    for trial in range(trials):
        engine = zo.Orvanta()
        engine.Init(configuration)
        engine.Run()
        engine.DissectRecordingFile(sys.argv[3], False)
        ready = threading.Barrier(5)
        callers = [threading.Thread(target=caller, args=(engine, offset, ready)) for offset in range(4)]
        for thread in callers:
            thread.start()
        ready.wait()
        engine.Shutdown()
        for thread in callers:
            thread.join()
    print(trials, "trials", completed, "completed", refused, "refused", "unexpected:", unexpected, flush=True)
    """)


def test_calls_racing_shutdown_complete_or_are_refused(tmp_path):
    trials = 150
    done = subprocess.run([sys.executable, "-c", RACE, str(tmp_path), str(TYPES), str(CAPTURE), str(trials)],
                          capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, done.stderr[-2000:]
    words = done.stdout.split()
    assert words[:2] == [str(trials), "trials"]
    assert int(words[2]) > 0 and int(words[4]) > 0
    assert done.stdout.strip().endswith("unexpected: []"), done.stdout
