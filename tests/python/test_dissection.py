"""The shipped ddsperf capture dissected end to end through DissectRecordingFile with a real listener, and what the
calls that wait do while a handler is slow: Shutdown, a blocking dissection, Ctrl-C, the engine object dropped."""
import gc
import json
import pathlib
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import Zendrix_Orvanta_Py as zo

EXAMPLES_DIR = pathlib.Path(__file__).resolve().parents[2] / "examples"
CAPTURE = EXAMPLES_DIR / "captures" / "ddsperf_keyedseq.pcap"
TYPES = EXAMPLES_DIR / "ddsperf" / "ddsperf_types.xml"
# The capture holds six KeyedSeq samples of one writer, seq 0 to 5, each with 88 bytes of baggage 0xee.
SEQS = [0, 1, 2, 3, 4, 5]


def record_configuration():
    configuration = zo.EngineConfiguration()
    configuration.engineOperationMode = zo.RECORD_DISSECTION
    configuration.ddsConfigurationFilesPath.append(str(TYPES))
    configuration.enableJsonOutput = True
    return configuration


def wait_until(condition, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.01)
    return condition()


class Collector(zo.EngineListener):
    """Keeps every user and discovery sample; pause (seconds) slows each user-data handler call down."""

    def __init__(self, pause=0.0):
        super().__init__()
        self.pause = pause
        self.user = []
        self.discovery = []
        self.log = []

    def OnUserDataJson(self, text):
        self.log.append("start")
        time.sleep(self.pause)
        self.user.append(json.loads(text))
        self.log.append("end")

    def OnDiscoveryDataJson(self, text):
        self.discovery.append(json.loads(text))


def running_engine(listener):
    engine = zo.Orvanta()
    engine.Init(record_configuration())
    engine.BindListener(listener, zo.ON_USER_DATA_JSON | zo.ON_DISCOVERY_DATA_JSON)
    engine.Run()
    return engine


@pytest.mark.parametrize("blocking", [True, False])
@pytest.mark.parametrize("as_path", [str, pathlib.Path])
def test_the_shipped_capture_reaches_the_listener(blocking, as_path):
    listener = Collector()
    engine = running_engine(listener)
    engine.DissectRecordingFile(as_path(CAPTURE), blocking)
    if blocking:
        assert len(listener.user) == len(SEQS)  # all delivered when the call returns
    else:
        assert wait_until(lambda: len(listener.user) == len(SEQS))
    engine.Shutdown()

    assert sorted(sample["SampleData"]["seq"] for sample in listener.user) == SEQS
    for sample in listener.user:
        assert sample["SampleData"]["keyval"] == 0
        assert sample["SampleData"]["baggage"] == [0xEE] * 88
        assert sample["SampleMetaData"]["CommonMetaData"]["topic_name"] == "DDSPerfRDataKS"
    topics = {sample["SampleMetaData"]["CommonMetaData"]["topic_name"] for sample in listener.discovery}
    assert {"ParticipantDiscovery", "DataWriterEndpointDiscovery", "DataReaderEndpointDiscovery"} <= topics


def test_a_blocking_dissection_waits_for_a_slow_handler():
    listener = Collector(pause=0.05)
    engine = running_engine(listener)
    engine.DissectRecordingFile(CAPTURE)
    assert len(listener.user) == len(SEQS) and listener.log[-1] == "end"
    engine.Shutdown()


@pytest.mark.parametrize("stop", ["Shutdown", "drop"])
def test_stopping_during_a_slow_handler_waits_for_it_and_ends_the_deliveries(stop):
    listener = Collector(pause=0.2)
    engine = running_engine(listener)
    engine.DissectRecordingFile(CAPTURE, False)
    assert wait_until(lambda: listener.log)
    if stop == "Shutdown":
        engine.Shutdown()
    else:
        del engine
        gc.collect()
    assert listener.log[-1] == "end"  # the running handler finished before the call returned
    calls = len(listener.log)
    time.sleep(0.3)
    assert len(listener.log) == calls


def run_script(tmp_path, body, timeout=120):
    script = textwrap.dedent("""
        import gc, json, os, signal, sys, threading, time, weakref
        import Zendrix_Orvanta_Py as zo
        factory = zo.FactoryConfiguration()
        factory.loggerConfiguration.path = sys.argv[1]
        zo.Orvanta.SetFactoryConfiguration(factory)
        configuration = zo.EngineConfiguration()
        configuration.engineOperationMode = zo.RECORD_DISSECTION
        configuration.ddsConfigurationFilesPath.append(sys.argv[2])
        configuration.enableJsonOutput = True
        capture = sys.argv[3]
        """) + textwrap.dedent(body)
    done = subprocess.run([sys.executable, "-c", script, str(tmp_path), str(TYPES), str(CAPTURE)],
                          capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stdout.strip(), done.stderr


@pytest.mark.parametrize("drop", ["self.engine = None", "holder.clear()"])
def test_a_handler_that_drops_its_own_engine_keeps_the_process_alive(tmp_path, drop):
    rc, out, err = run_script(tmp_path, """
        holder = {}
        for attempt in range(3):
            class Stopper(zo.EngineListener):
                def __init__(self, engine):
                    super().__init__()
                    self.engine = engine
                    self.count = 0

                def OnUserDataJson(self, text):
                    self.count += 1
                    if self.count == 1:
                        DROP

            engine = zo.Orvanta()
            engine.Init(configuration)
            engine.Run()
            # The engine object's last reference is the one that the handler drops.
            listener = Stopper(engine if KIND == "self" else None)
            if KIND == "holder":
                holder["engine"] = engine
            engine.BindListener(listener, zo.ON_USER_DATA_JSON)
            engine.DissectRecordingFile(capture, False)
            gone = weakref.ref(listener)
            del engine, listener
            deadline = time.monotonic() + 30
            while gone() is not None and time.monotonic() < deadline:
                time.sleep(0.01)
            print("released" if gone() is None else "kept", flush=True)
        """.replace("DROP", drop).replace("KIND", repr(drop.split(".")[0])))
    assert (rc, out.split()) == (0, ["released"] * 3), err


@pytest.mark.parametrize("call, outcome", [("engine.Run()", "returned"),
                                           ("engine.Init(configuration)", "Orvanta Already Initialized")])
def test_a_handler_calling_into_its_engine_while_another_thread_binds_returns(tmp_path, call, outcome):
    rc, out, err = run_script(tmp_path, """
        import zendrix_sink_hook as hook
        configuration.engineOperationMode = zo.TYPE_INTROSPECTION
        for attempt in range(5):
            engine = zo.Orvanta()
            engine.Init(configuration)
            engine.Run()
            entered, go, outcomes = threading.Event(), threading.Event(), []

            class Calling(zo.EngineListener):
                def OnUserDataJson(self, text):
                    entered.set()
                    go.wait(30)
                    try:
                        CALL
                        outcomes.append("returned")
                    except RuntimeError as error:
                        outcomes.append(str(error))

            engine.BindListener(Calling(), zo.ON_USER_DATA_JSON)
            feeder = threading.Thread(target=hook.deliver, args=(engine, False, "T", {}, "x"), daemon=True)
            feeder.start()
            entered.wait(30)
            binder = threading.Thread(target=engine.BindListener, args=(None, zo.ON_USER_DATA_AVAILABLE_NOTIFICATION),
                                      daemon=True)
            binder.start()
            time.sleep(0.1)  # lets the binder reach the listener lock, which the handler's thread holds
            go.set()
            feeder.join(30)
            binder.join(30)
            if feeder.is_alive() or binder.is_alive():
                print("deadlock", flush=True)
                os._exit(3)
            print(outcomes[0].replace(" ", "_"), flush=True)
            engine.Shutdown()
        """.replace("CALL", call), timeout=60)
    assert (rc, out.split()) == (0, [outcome.replace(" ", "_")] * 5), err


def test_ctrl_c_interrupts_a_blocking_dissection_and_the_dissection_goes_on(tmp_path):
    rc, out, err = run_script(tmp_path, """
        entered, release = threading.Event(), threading.Event()
        waited_out = []

        class Holding(zo.EngineListener):
            def __init__(self):
                super().__init__()
                self.seqs = []

            def OnUserDataJson(self, text):
                entered.set()
                # Holds the dissection until KeyboardInterrupt has reached the main thread.
                waited_out.append(not release.wait(30))
                self.seqs.append(json.loads(text)["SampleData"]["seq"])

        engine = zo.Orvanta()
        engine.Init(configuration)
        listener = Holding()
        engine.BindListener(listener, zo.ON_USER_DATA_JSON)
        engine.Run()
        threading.Thread(target=lambda: entered.wait(30) and os.kill(os.getpid(), signal.SIGINT)).start()
        try:
            engine.DissectRecordingFile(capture)
            print("not-interrupted")
        except KeyboardInterrupt:
            print("interrupted")
        release.set()
        deadline = time.monotonic() + 30
        while len(listener.seqs) < 6 and time.monotonic() < deadline:
            time.sleep(0.01)
        engine.DissectRecordingFile(capture)  # the engine still works, and the ended call is reaped
        print("again")
        engine.Shutdown()
        print(sorted(set(listener.seqs)), any(waited_out))
        """)
    assert (rc, out.splitlines()) == (0, ["interrupted", "again", "[0, 1, 2, 3, 4, 5] False"]), err


def test_errors_of_handlers_reach_the_unraisable_hook(monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)

    class Raising(zo.EngineListener):
        def OnUserDataJson(self, text):
            raise ValueError("bad sample " + str(json.loads(text)["SampleData"]["seq"]))

    listener = Raising()
    engine = running_engine(listener)
    engine.DissectRecordingFile(CAPTURE)
    engine.Shutdown()
    assert sorted(str(r.exc_value) for r in reported) == ["bad sample %d" % seq for seq in SEQS]
    assert all(r.exc_type is ValueError and r.exc_traceback is not None for r in reported)
    assert all(r.object.__func__ is Raising.OnUserDataJson and r.object.__self__ is listener for r in reported)


def test_errors_of_handlers_show_their_traceback_on_stderr_by_default(tmp_path):
    rc, out, err = run_script(tmp_path, """
        class Raising(zo.EngineListener):
            def OnUserDataJson(self, text):
                raise ValueError("bad sample")

        engine = zo.Orvanta()
        engine.Init(configuration)
        engine.BindListener(Raising(), zo.ON_USER_DATA_JSON)
        engine.Run()
        engine.DissectRecordingFile(capture)
        engine.Shutdown()
        """)
    assert rc == 0, err
    assert err.count("Traceback (most recent call last):") == 6
    assert err.count("ValueError: bad sample") == 6
    assert "Exception ignored in: <bound method" in err and "Raising.OnUserDataJson" in err


def test_failures_of_handlers_are_counted_in_the_file_summary(tmp_path):
    rc, out, err = run_script(tmp_path, """
        class Raising(zo.EngineListener):
            def OnUserDataJson(self, text):
                if json.loads(text)["SampleData"]["seq"] % 2:
                    raise ValueError("odd sample")

            def OnDiscoveryDataJson(self, text):
                raise KeyError("discovery")

        sys.unraisablehook = lambda report: None
        engine = zo.Orvanta()
        engine.Init(configuration)
        engine.BindListener(Raising(), zo.ON_USER_DATA_JSON | zo.ON_DISCOVERY_DATA_JSON)
        engine.Run()
        engine.DissectRecordingFile(capture)
        engine.Shutdown()
        zo.Orvanta.FinalizeFactory()
        """)
    assert rc == 0, err
    summaries = [line.split("] Dissected ", 1)[1] for log in tmp_path.glob("*.log")
                 for line in log.read_text().splitlines() if "] Dissected " in line]
    # Three odd samples and the 52 discovery samples failed; every sample was still delivered.
    assert [line.split(": ", 1)[1].split(";")[0] for line in summaries] == [
        "6 user samples, 0 dropped, 55 handler errors"]
