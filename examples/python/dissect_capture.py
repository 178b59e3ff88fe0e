"""Prints the seq of every KeyedSeq sample in the shipped ddsperf capture, then the type of each queued sample.

Runs from any directory: the data are found beside this file.
"""
import json
import pathlib
import threading
import time

import Zendrix_Orvanta_Py as zo

EXAMPLES = pathlib.Path(__file__).resolve().parents[1]


class Printer(zo.EngineListener):
    def OnUserDataJson(self, json_text: str) -> None:
        print(json.loads(json_text)["SampleData"]["seq"])


configuration = zo.EngineConfiguration()
configuration.engineOperationMode = zo.RECORD_DISSECTION
configuration.ddsConfigurationFilesPath.append(EXAMPLES / "ddsperf" / "ddsperf_types.xml")
configuration.enableJsonOutput = True
engine = zo.Orvanta()
engine.Init(configuration)
# Each sample goes to the listener as JSON and is queued too: only the *_AVAILABLE_NOTIFICATION events queue.
engine.BindListener(Printer(), zo.ON_USER_DATA_JSON | zo.ON_USER_DATA_AVAILABLE_NOTIFICATION)
engine.Run()
# The queue holds every sample until it is polled, so the host polls while the file is dissected (here the blocking
# call runs on a thread of its own) and once more after it has returned.
dissection = threading.Thread(
    target=engine.DissectRecordingFile, args=(EXAMPLES / "captures" / "ddsperf_keyedseq.pcap",))
dissection.start()
queued: list[str] = []
while True:
    dissecting = dissection.is_alive()
    sample = engine.GetNextDissectedSample()
    while not sample.IsNull():
        queued.append(sample.TypeName())
        sample = engine.GetNextDissectedSample()
    if not dissecting:
        break
    time.sleep(0.01)
dissection.join()
print(len(queued), "queued samples of", sorted(set(queued)))
engine.Shutdown()
