#!/usr/bin/env bash
# Converts a report file to plain text with headless LibreOffice and checks that the expected
# texts appear in it in the given order.
# Usage: libreoffice_text_check.sh <report file> <text>...
set -euo pipefail
file="$1"
shift
if ! command -v soffice >/dev/null; then
  echo "soffice not found: install libreoffice-writer-nogui (scripts/setup)" >&2
  exit 77
fi
work="$(mktemp -d /tmp/hmp-lo-check.XXXXXX)"
trap 'rm -rf "$work"' EXIT
# A private profile, so that parallel runs and a user's own LibreOffice never meet.
timeout 300 soffice --headless --norestore --nolockcheck \
  "-env:UserInstallation=file://$work/profile" \
  --convert-to 'txt:Text (encoded):UTF8' --outdir "$work/out" "$file" >"$work/log" 2>&1 || {
  cat "$work/log" >&2
  echo "conversion failed: $file" >&2
  exit 1
}
text="$(cat "$work"/out/*.txt)"
rest="$text"
for expected in "$@"; do
  if [[ "$rest" != *"$expected"* ]]; then
    echo "missing or out of order: '$expected' in $file; text was:" >&2
    echo "$text" >&2
    exit 1
  fi
  rest="${rest#*"$expected"}"
done
echo "ok: $file"
