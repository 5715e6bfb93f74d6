#!/bin/sh
# A stand-in for an external program: the first argument picks what it does.
if [ "$1" = "-version" ]; then echo "fake muscle 5.0"; exit 0; fi
# A link that builds its own arguments picks the mode through the environment instead.
if [ -n "$FAKE_TOOL_MODE" ]; then mode="$FAKE_TOOL_MODE"; else mode="$1"; shift; fi
case "$mode" in
  args)
    for a in "$@"; do printf '[%s]\n' "$a"; done ;;
  chunks)
    printf 'first line\nsecond '
    sleep 0.2
    printf 'half\nthird line\n' ;;
  exit2)
    exit 2 ;;
  exit3)
    echo "something went wrong"
    exit 3 ;;
  exit3oom)
    echo "*** OUT OF MEMORY ***"
    exit 3 ;;
  segv)
    echo "about to crash"
    kill -SEGV $$ ;;
  slow)
    # One child stays in the group, one leaves it: a stop has to end both.
    sleep 30 &
    echo "child $!"
    setsid sleep 31 &
    echo "left $!"
    i=0
    while [ $i -lt 300 ]; do echo "tick $i"; i=$((i + 1)); sleep 0.1; done ;;
  pump)
    # $1 megabytes of output as fast as the pipe takes it.
    head -c "$(($1 * 1048576))" /dev/zero | tr '\0' 'x' ;;
  *)
    echo "unknown mode $mode"
    exit 1 ;;
esac
exit 0
