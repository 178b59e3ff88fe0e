"""Python listeners called from an engine thread: the samples are fed into the engine's sample sink by a C++ thread
that has never run Python (zendrix_sink_hook), as the engine's workers do."""
import gc
import threading
import time
import weakref

import pytest

import Zendrix_Orvanta_Py as zo
import zendrix_sink_hook as hook
from conftest import introspection_configuration

ALL_EVENTS = (zo.ON_USER_DATA_JSON | zo.ON_USER_DATA_MAP | zo.ON_USER_DATA_AVAILABLE_NOTIFICATION |
              zo.ON_DISCOVERY_DATA_JSON | zo.ON_DISCOVERY_DATA_MAP | zo.ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION)


def deliver(engine, count=1, discovery=False, values=None, text="t"):
    return hook.deliver(engine, discovery, "weather::Reading", values or {"SampleData.valid": "1"}, text, count)


class Recorder(zo.EngineListener):
    """Records every handler call with the name of the thread it ran on."""

    def __init__(self):
        super().__init__()
        self.calls = []

    def _record(self, *call):
        self.calls.append(call + (threading.current_thread() is threading.main_thread(),))

    def OnUserDataJson(self, json):
        self._record("OnUserDataJson", json)

    def OnUserDataMap(self, values):
        self._record("OnUserDataMap", values)

    def OnUserDataAvailableNotification(self):
        self._record("OnUserDataAvailableNotification")

    def OnDiscoveryDataJson(self, json):
        self._record("OnDiscoveryDataJson", json)

    def OnDiscoveryDataMap(self, values):
        self._record("OnDiscoveryDataMap", values)

    def OnDiscoveryDataAvailableNotification(self):
        self._record("OnDiscoveryDataAvailableNotification")


def test_every_handler_runs_on_the_engine_thread(engine):
    listener = Recorder()
    engine.BindListener(listener, ALL_EVENTS)
    assert deliver(engine, values={"k": "v"}, text="user") == []
    assert deliver(engine, discovery=True, values={"d": "w"}, text="disc") == []
    assert listener.calls == [
        ("OnUserDataJson", '{"text":"user"}', False), ("OnUserDataMap", {"k": "v"}, False),
        ("OnUserDataAvailableNotification", False),
        ("OnDiscoveryDataJson", '{"text":"disc"}', False), ("OnDiscoveryDataMap", {"d": "w"}, False),
        ("OnDiscoveryDataAvailableNotification", False)]
    first = engine.GetNextDissectedSample()
    assert (first.IsNull(), first.TypeName(), first.ToJson(), first.ToMap()) == (
        False, "weather::Reading", '{"text":"user"}', {"k": "v"})
    assert engine.GetNextDissectedSample().ToMap() == {"d": "w"}
    assert engine.GetNextDissectedSample().IsNull()


def test_one_override_receives_its_samples_and_the_rest_are_queued(engine):
    class JsonOnly(zo.EngineListener):
        def __init__(self):
            super().__init__()
            self.texts = []

        def OnUserDataJson(self, json):
            self.texts.append(json)

    listener = JsonOnly()
    engine.BindListener(listener, zo.ON_USER_DATA_JSON | zo.ON_USER_DATA_AVAILABLE_NOTIFICATION)
    assert deliver(engine, count=3) == []
    assert listener.texts == ['{"text":"t"}'] * 3
    handles = [engine.GetNextDissectedSample() for _ in range(4)]
    assert [h.IsNull() for h in handles] == [False, False, False, True]


def test_the_base_listener_makes_no_python_call(engine):
    engine.BindListener(zo.EngineListener(), ALL_EVENTS)
    assert deliver(engine, count=2) == []
    assert not engine.GetNextDissectedSample().IsNull()


def test_a_listener_made_inline_stays_alive_while_bound_and_goes_when_replaced(engine):
    received = []

    class Inline(zo.EngineListener):
        def OnUserDataJson(self, json):
            received.append(json)

    engine.BindListener(Inline(), zo.ON_USER_DATA_JSON)
    gc.collect()
    assert deliver(engine, count=2) == []
    assert len(received) == 2

    first = Inline()
    gone = weakref.ref(first)
    engine.BindListener(first, zo.ON_USER_DATA_JSON)
    del first
    engine.BindListener(Inline(), zo.ON_USER_DATA_JSON)  # replaces: the engine holds only the newest
    gc.collect()
    assert gone() is None
    engine.UnbindListener()
    assert deliver(engine) == []
    assert len(received) == 2


def test_a_failed_bind_keeps_the_listener_it_did_not_replace():
    engine = zo.Orvanta()
    engine.Init(introspection_configuration(json=True))
    engine.Run()
    listener = Recorder()
    kept = weakref.ref(listener)
    engine.BindListener(listener, zo.ON_USER_DATA_JSON)
    del listener
    with pytest.raises(RuntimeError, match="MAP based events"):
        engine.BindListener(Recorder(), zo.ON_USER_DATA_MAP)
    gc.collect()
    assert kept() is not None
    engine.Shutdown()
    gc.collect()
    assert kept() is None


def test_a_raising_handler_fails_only_its_sample(engine):
    class Raising(zo.EngineListener):
        def __init__(self):
            super().__init__()
            self.count = 0

        def OnUserDataJson(self, json):
            self.count += 1
            raise ValueError("bad sample")

    listener = Raising()
    engine.BindListener(listener, zo.ON_USER_DATA_JSON)
    failures = deliver(engine, count=3)
    assert listener.count == 3
    assert len(failures) == 3
    assert all(f.startswith("ValueError: bad sample") for f in failures)


def test_text_that_is_not_utf8_reaches_the_handler_as_replacement_characters(engine):
    listener = Recorder()
    engine.BindListener(listener, zo.ON_USER_DATA_MAP)
    assert deliver(engine, values={"k": b"\xff"}) == []
    assert listener.calls == [("OnUserDataMap", {"k": "\ufffd"}, False)]


def test_a_handler_attribute_that_is_not_callable(engine):
    class NotCallable(zo.EngineListener):
        OnUserDataJson = 5

    engine.BindListener(NotCallable(), zo.ON_USER_DATA_JSON)
    assert deliver(engine) == ["Object of type 'int' is not an instance of 'function'"]


def test_an_override_calling_the_base_method_does_not_recurse(engine):
    class CallsBase(zo.EngineListener):
        def __init__(self):
            super().__init__()
            self.count = 0

        def OnUserDataJson(self, json):
            self.count += 1
            super().OnUserDataJson(json)

    listener = CallsBase()
    engine.BindListener(listener, zo.ON_USER_DATA_JSON)
    assert deliver(engine) == []
    assert listener.count == 1
    listener.OnUserDataJson("from python")
    assert listener.count == 2


def test_a_subclass_must_initialise_its_base():
    class Forgetful(zo.EngineListener):
        def __init__(self):
            pass

    with pytest.raises(TypeError):
        Forgetful()


def test_a_handler_calling_back_into_its_engine(engine):
    class Reentering(zo.EngineListener):
        def __init__(self):
            super().__init__()
            self.errors = []
            self.polled = None

        def OnUserDataAvailableNotification(self):
            for call in (lambda: engine.UnbindListener(), lambda: engine.BindListener(self, 2),
                         lambda: engine.SetQueuedMessageKind(2), lambda: engine.Shutdown()):
                try:
                    call()
                except RuntimeError as error:
                    self.errors.append(str(error))
            self.polled = engine.GetNextDissectedSample()

    listener = Reentering()
    engine.BindListener(listener, zo.ON_USER_DATA_AVAILABLE_NOTIFICATION)
    assert deliver(engine) == []
    assert listener.errors == [
        "Orvanta::UnbindListener Fatal Error: UnbindListener cannot be called from a listener handler of the same "
        "engine",
        "Orvanta::BindListener Fatal Error: BindListener cannot be called from a listener handler of the same engine",
        "Orvanta::BindListener Fatal Error: BindListener cannot be called from a listener handler of the same engine",
        "Orvanta::Shutdown Error: Shutdown cannot be called from a listener handler of the same engine"]
    assert not listener.polled.IsNull()
    assert deliver(engine) == []  # still bound
    assert len(listener.errors) == 8


def test_unbinding_from_another_thread_waits_for_the_running_handler(engine):
    entered = threading.Event()
    release = threading.Event()
    log = []

    class Slow(zo.EngineListener):
        def OnUserDataJson(self, json):
            log.append("handler start")
            entered.set()
            release.wait(30)
            time.sleep(0.05)
            log.append("handler end")

    engine.BindListener(Slow(), zo.ON_USER_DATA_JSON)
    feeder = threading.Thread(target=deliver, args=(engine,))
    feeder.start()
    assert entered.wait(30)
    unbinder = threading.Thread(target=lambda: (engine.UnbindListener(), log.append("unbound")))
    unbinder.start()
    release.set()
    unbinder.join(30)
    feeder.join(30)
    assert log == ["handler start", "handler end", "unbound"]
    assert deliver(engine) == []
    assert log == ["handler start", "handler end", "unbound"]


def test_a_handler_calling_into_its_engine_while_another_thread_binds_it(engine):
    entered = threading.Event()
    go = threading.Event()
    errors = []

    class Reentering(zo.EngineListener):
        def OnUserDataJson(self, json):
            entered.set()
            go.wait(30)
            try:
                engine.UnbindListener()
            except RuntimeError as error:
                errors.append(str(error))

    engine.BindListener(Reentering(), zo.ON_USER_DATA_JSON)
    feeder = threading.Thread(target=deliver, args=(engine,))
    feeder.start()
    assert entered.wait(30)
    binder = threading.Thread(target=engine.BindListener, args=(None, zo.ON_USER_DATA_AVAILABLE_NOTIFICATION))
    binder.start()
    time.sleep(0.2)  # lets the binder reach the engine's lock, which the handler's thread holds
    go.set()
    feeder.join(30)
    binder.join(30)
    assert not feeder.is_alive() and not binder.is_alive()
    assert errors == ["Orvanta::UnbindListener Fatal Error: UnbindListener cannot be called from a listener handler "
                      "of the same engine"]
    assert deliver(engine) == []
    assert not engine.GetNextDissectedSample().IsNull()  # the binder's call came last


def test_concurrent_binds_keep_alive_the_listener_the_engine_holds(engine):
    received = []

    class Counting(zo.EngineListener):
        def OnUserDataJson(self, json):
            received.append(self)

    def bind_many():
        for _ in range(300):
            engine.BindListener(Counting(), zo.ON_USER_DATA_JSON)

    binders = [threading.Thread(target=bind_many) for _ in range(3)]
    for binder in binders:
        binder.start()
    for binder in binders:
        binder.join()
    gc.collect()
    assert deliver(engine, count=2) == []
    assert len(received) == 2 and received[0] is received[1]


def test_a_handler_that_drops_the_last_reference_to_an_engine(engine):
    other = zo.Orvanta()
    other.Init(introspection_configuration())
    other.Run()
    holder = {"engine": other}
    del other

    class Dropping(zo.EngineListener):
        def OnUserDataJson(self, json):
            holder.clear()

    engine.BindListener(Dropping(), zo.ON_USER_DATA_JSON)
    assert deliver(engine) == []
    assert holder == {}

