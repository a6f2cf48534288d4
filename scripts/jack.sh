# Sourced by the test scripts: a JACK server on the dummy driver, private to this run.
jack_start() {
  export JACK_NO_AUDIO_RESERVATION=1
  export JACK_DEFAULT_SERVER="tonewright-test-$$"
  jackd --no-realtime -d dummy -r 48000 -p 1024 >"${TMPDIR:-/tmp}/$JACK_DEFAULT_SERVER.log" 2>&1 &
  JACK_PID=$!
  for _ in $(seq 1 50); do
    if jack_lsp >/dev/null 2>&1; then echo "jack: server $JACK_DEFAULT_SERVER running"; return 0; fi
    sleep 0.1
  done
  echo "jack: the server did not start"; cat "${TMPDIR:-/tmp}/$JACK_DEFAULT_SERVER.log"; return 1
}
jack_stop() {
  if [[ -n "${JACK_PID:-}" ]]; then kill "$JACK_PID" 2>/dev/null || true; wait "$JACK_PID" 2>/dev/null || true; fi
}
