"""The Python form of examples/host: initialises an engine from the engine-configuration file of a folder, runs it,
then, as asked:

    active_host.py FOLDER monitor SECONDS   prints every discovery and user sample received during SECONDS, one line
                                            each: the topic and the sample's values (its "SampleData" part)
    active_host.py FOLDER inject WRITER     injects five KeyedSeq samples through WRITER (publisher::writer), three
                                            from JSON text and two from flat maps, and stays 3 s so that late
                                            monitors still meet the writer
"""
import json
import sys
import threading
import time
from typing import Any

import Zendrix_Orvanta_Py as zo


class SamplePrinter(zo.EngineListener):
    """Handlers run on the engine's threads: one line at a time."""

    def __init__(self) -> None:
        super().__init__()
        self.lock = threading.Lock()

    def OnUserDataJson(self, json_text: str) -> None:
        self.show("sample", json.loads(json_text))

    def OnDiscoveryDataJson(self, json_text: str) -> None:
        self.show("discovered", json.loads(json_text))

    def show(self, kind: str, sample: dict[str, Any]) -> None:
        topic = sample["SampleMetaData"]["CommonMetaData"]["topic_name"]
        with self.lock:
            print(f"{kind} {topic}: {json.dumps(sample['SampleData'])}", flush=True)


def inject(engine: zo.Orvanta, writer: str) -> None:
    # Injected JSON mirrors what dissection writes: the sample's members under "SampleData".
    for seq in (1, 2, 3):
        engine.InjectMessage(writer, json.dumps({"SampleData": {"seq": seq, "keyval": 0, "baggage": [1, 2]}}),
                             True, True)
    # A flat map names each member by its path below "SampleData".
    for seq in (4, 5):
        engine.InjectMessage(writer, {"SampleData.seq": str(seq), "SampleData.keyval": "0"}, True, True)
    print(f"injected 5 samples through {writer}", flush=True)
    time.sleep(3)


def main() -> int:
    if len(sys.argv) != 4 or sys.argv[2] not in ("monitor", "inject"):
        print(f"usage: {sys.argv[0]} FOLDER monitor SECONDS | {sys.argv[0]} FOLDER inject PUBLISHER::WRITER",
              file=sys.stderr)
        return 2
    folder, action, argument = sys.argv[1:]
    printer = SamplePrinter()
    engine = zo.Orvanta()
    try:
        engine.Init(folder)  # reads FOLDER/Zendrix_Orvanta_Config.xml
        if action == "inject":
            engine.Run()
            inject(engine, argument)
        else:
            # The JSON events need the JSON output on (json_output in the file).
            engine.BindListener(printer, zo.ON_USER_DATA_JSON | zo.ON_DISCOVERY_DATA_JSON)
            engine.Run()
            time.sleep(float(argument))
        engine.Shutdown()
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
