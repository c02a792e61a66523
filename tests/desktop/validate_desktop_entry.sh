#!/usr/bin/env bash
# desktop-file-validate on a desktop entry, except for one complaint: Debian 12's validator (0.26)
# predates version 1.5 of the desktop entry format and takes its SingleMainWindow key for an
# unknown one. Every other complaint fails, as does that one for any other key.
set -uo pipefail
entry=$1
report=$(desktop-file-validate "$entry" 2>&1)
rest=$(grep -v -F 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' <<<"$report" | grep -v '^$')
if [ -n "$rest" ]; then
    printf '%s\n' "$rest" >&2
    exit 1
fi
grep -qx 'SingleMainWindow=true' "$entry" || { echo "$entry: SingleMainWindow=true is missing" >&2; exit 1; }
exit 0
