#!/usr/bin/env bash
# Installs what is missing, builds Talvor (Release) and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/install-deps.sh
./scripts/build.sh release
exec ./build/release/bin/talvor "$@"
