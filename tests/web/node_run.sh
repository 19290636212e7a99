#!/bin/sh
# Runs a wasm test under node with a data folder of its own (removed afterwards), passed in
# explicitly: the program sees only the variables node_env.js copies in.
d=$(mktemp -d "${TMPDIR:-/tmp}/busload-node-XXXXXX")
BUSLOAD_DATA_DIR="$d" node --no-experimental-fetch --stack-size=4000 "$@"
rc=$?
rm -rf "$d"
exit $rc
