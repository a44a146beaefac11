#!/usr/bin/env bash
# Formats a manual page as lintian does and fails on any warning; checks that its NAME section
# gives whatis a name and a description.
# Usage: man_page_test.sh PAGE
set -u
page=$1
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
    echo "FAIL: $page formats with warnings:"
    echo "$warnings"
    exit 1
fi
whatis=$(lexgrog "$page")
if [[ $whatis != *": \""*" - "?*"\"" ]]; then
    echo "FAIL: $page: lexgrog finds no name and description: $whatis"
    exit 1
fi
if grep -q '@[A-Z_]*@' "$page"; then
    echo "FAIL: $page still holds a placeholder: $(grep -o '@[A-Z_]*@' "$page" | head -1)"
    exit 1
fi
echo "PASS: $whatis"
