# Sourced by the test scripts: `step NAME COMMAND...` runs the command and then prints how long
# it took ("time: NAME 42 s"), so that a CI log shows where its time goes. The command's exit
# status is passed on.
step() {
  local name="$1" t0=$SECONDS rc=0
  shift
  "$@" || rc=$?
  echo "time: $name $((SECONDS - t0)) s"
  return "$rc"
}
