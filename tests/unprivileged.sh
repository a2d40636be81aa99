#!/usr/bin/env bash
# unprivileged.sh COMMAND...: runs COMMAND so that file permissions apply to
# it. Root reads every folder through its capabilities; here root runs the
# command without those that override permissions. Anyone else runs it as
# it is.
set -eu
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --bounding-set=-dac_override,-dac_read_search "$@"
fi
exec "$@"
