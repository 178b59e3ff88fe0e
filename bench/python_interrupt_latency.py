"""How long Ctrl-C takes to interrupt a blocking DissectRecordingFile, against how long it takes to interrupt a
plain Python wait on the main thread (threading.Event.wait), both measured in this run.

Usage: PYTHONPATH=<build>/python/package /usr/bin/python3 bench/python_interrupt_latency.py [rounds]
Prints the median latency of each and their ratio. The dissection is held by a handler that waits until the
interrupt has arrived, so that it cannot end before it.
"""
import os
import pathlib
import signal
import statistics
import sys
import tempfile
import threading
import time

import Zendrix_Orvanta_Py as zo

EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"


def interrupt_latency(wait, entered):
    """Seconds from SIGINT to KeyboardInterrupt in wait(), once entered is set."""
    sent = []

    def interrupt():
        if entered.wait(30):
            time.sleep(0.05)
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)

    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        wait()
        raise RuntimeError("the wait ended without KeyboardInterrupt")
    except KeyboardInterrupt:
        arrived = time.monotonic()
    sender.join()
    return arrived - sent[0]


def dissection_latency():
    entered, release = threading.Event(), threading.Event()

    class Holding(zo.EngineListener):
        def OnUserDataJson(self, text):
            entered.set()
            release.wait(30)

    configuration = zo.EngineConfiguration()
    configuration.engineOperationMode = zo.RECORD_DISSECTION
    configuration.ddsConfigurationFilesPath.append(str(EXAMPLES / "ddsperf" / "ddsperf_types.xml"))
    configuration.enableJsonOutput = True
    engine = zo.Orvanta()
    engine.Init(configuration)
    engine.BindListener(Holding(), zo.ON_USER_DATA_JSON)
    engine.Run()
    try:
        return interrupt_latency(lambda: engine.DissectRecordingFile(EXAMPLES / "captures" / "ddsperf_keyedseq.pcap"),
                                 entered)
    finally:
        release.set()
        engine.Shutdown()


def reference_latency():
    entered, never = threading.Event(), threading.Event()
    entered.set()
    return interrupt_latency(lambda: never.wait(30), entered)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    factory = zo.FactoryConfiguration()
    factory.loggerConfiguration.path = tempfile.mkdtemp(prefix="zendrix-bench-")
    factory.loggerConfiguration.verbosity = zo.LogSeverityLevel.error
    zo.Orvanta.SetFactoryConfiguration(factory)
    dissection = statistics.median(dissection_latency() for _ in range(rounds))
    reference = statistics.median(reference_latency() for _ in range(rounds))
    print("blocking DissectRecordingFile: %.1f ms, threading.Event.wait: %.1f ms, ratio %.1f (median of %d)" %
          (dissection * 1e3, reference * 1e3, dissection / reference, rounds))


if __name__ == "__main__":
    main()
