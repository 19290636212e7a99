#!/usr/bin/env bash
# The web build's test: builds build/web (libraries from the cache, built there first when it is
# empty) and drives the page in headless chromium (tests/web/browser_test.py). Time-limited.
#   tests/web/run.sh [browser_test.py options, e.g. --measure]
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/web.sh --build-only
timeout -k 10 "${BUSLOAD_WEB_TEST_SECONDS:-900}" /usr/bin/python3 tests/web/browser_test.py --dir build/web "$@"
