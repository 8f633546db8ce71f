#!/bin/bash
# A desktop opener for the tests: it hands the address ($1) to the headless
# Chromium that runs with the profile folder $CHROMIUM_PERFIL, as a new tab
# through its DevTools endpoint (as xdg-open hands an address to the browser
# that is running), and returns at once. Bash built-ins only, so that it
# runs with an empty PATH.
set -eu
read -r puerto < "$CHROMIUM_PERFIL/DevToolsActivePort"
exec 3<>"/dev/tcp/127.0.0.1/$puerto"
printf 'PUT /json/new?%s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' \
    "$1" "$puerto" >&3
read -r estado <&3
[[ $estado == *" 200 "* ]]
