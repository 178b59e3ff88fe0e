"""Engine objects dropped or left running: destruction shuts the engine down, and the interpreter's exit shuts down
every engine still running before finalisation, so that no engine thread enters a finalising interpreter."""
import gc
import subprocess
import sys
import textwrap
import weakref

import Zendrix_Orvanta_Py as zo
import zendrix_sink_hook as hook
from conftest import STATION_FILE, introspection_configuration


def run_script(tmp_path, body):
    script = textwrap.dedent("""
        import atexit, os, sys
        results = []

        # Registered before the import, so these run after the module's own exit hook: the body may define
        # after_exit to look at its engines then.
        atexit.register(lambda: print(" ".join(results), flush=True))
        atexit.register(lambda: globals().get("after_exit", lambda: None)())

        import Zendrix_Orvanta_Py as zo
        import zendrix_sink_hook as hook
        factory = zo.FactoryConfiguration()
        factory.loggerConfiguration.path = sys.argv[1]
        zo.Orvanta.SetFactoryConfiguration(factory)
        configuration = zo.EngineConfiguration()
        configuration.engineOperationMode = zo.TYPE_INTROSPECTION
        configuration.ddsConfigurationFilesPath.append(sys.argv[2])
        configuration.enableJsonOutput = True
        """) + textwrap.dedent(body)
    done = subprocess.run([sys.executable, "-c", script, str(tmp_path), str(STATION_FILE)], capture_output=True,
                          text=True, timeout=120)
    return done.returncode, done.stdout.strip(), done.stderr


def test_engines_left_running_are_shut_down_at_exit(tmp_path):
    rc, out, err = run_script(tmp_path, """
        class Keeper(zo.EngineListener):
            def OnUserDataJson(self, json):
                results.append("delivered")

        engine = zo.Orvanta()
        engine.Init(configuration)
        engine.Run()
        listener = Keeper()
        listener.engine = engine  # a cycle through the bound listener: never collected before exit
        engine.BindListener(listener, zo.ON_USER_DATA_JSON)
        hook.deliver(engine, False, "T", {}, "x", 1)

        def after_exit():
            try:
                engine.Run()
            except RuntimeError as error:
                results.append(str(error).replace(" ", "_"))
        """)
    assert rc == 0, err
    assert out == "delivered Engine_is_not_initialized"


def test_an_engine_dropped_without_shutdown_is_shut_down_and_releases_its_listener():
    engine = zo.Orvanta()
    engine.Init(introspection_configuration(json=True))
    engine.Run()
    listener = zo.EngineListener()
    gone = weakref.ref(listener)
    engine.BindListener(listener, zo.ON_USER_DATA_JSON | zo.ON_USER_DATA_AVAILABLE_NOTIFICATION)
    hook.deliver(engine, False, "T", {}, "x", 1)
    handle = engine.GetNextDissectedSample()
    del engine, listener
    gc.collect()
    assert gone() is None
    assert handle.TypeName() == "T"  # a handle outlives its engine
    assert handle.ToJson() == '{"text":"x"}'


def test_a_process_that_drops_its_engine_exits_cleanly(tmp_path):
    rc, out, err = run_script(tmp_path, """
        engine = zo.Orvanta()
        engine.Init(configuration)
        engine.Run()
        engine.BindListener(zo.EngineListener(), zo.ON_USER_DATA_JSON)
        del engine
        results.append("dropped")
        """)
    assert (rc, out) == (0, "dropped"), err
