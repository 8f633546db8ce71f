#!/usr/bin/env bash
# The README's main job: the demo machine. Grows with the project.
set -euo pipefail
bin=$1
echo "Mirasol: build in $bin"
