#!/usr/bin/env bash
# The test programs compile their sources in batches, several files to one
# translation unit, and which files share a batch changes whenever a file is
# added. So no two test sources may define the same name at file level (in the
# global namespace, in an unnamed one, or in the same named one), and no test
# source may define at file level a name that a shared test header puts in a
# namespace some test source opens with a file-level `using namespace`, nor
# two such opened namespaces share a name: any
# such pair would clash, or quietly pick the other file's helper, as soon as
# the two land in one batch. A helper several files need belongs in one shared
# header; a name only one file needs is that file's own.
#
#   tools/check-test-names.sh <folder or file>...
#
# Reads the .cpp and .h files under each argument with universal-ctags, prints
# every name defined differently by more than one of them with where, and
# fails when there is any. Saying the same twice is no clash: one alias given
# the same words (`using Box = ...;`), or the same name taken from a shared
# header (`using support::helper;`). The framework's options (`JUCE_...`) are
# set by sources that compile alone.
set -euo pipefail

command -v ctags >/dev/null || { echo "ctags (universal-ctags) is missing"; exit 1; }

mapfile -t files < <(find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

ctags -x --_xformat="%N	%K	%{scope}	%{scopeKind}	%F:%n	%C" \
      --kinds-C++=+UN --language-force=C++ -f - "${files[@]}" 2> >(grep -v "refonly kind" >&2) |
awk -F'\t' '
    function fileOf(where) { sub(/:[0-9]+$/, "", where); return where }
    function isHeader(where) { return fileOf(where) ~ /\.h$/ }

    # A scope counts as file level when it is empty or only namespaces; the
    # unnamed ones are dropped, since in a batch they are one.
    function named(scope, scopeKind,    parts, n, i, kept)
    {
        if (scope != "" && scopeKind != "namespace")
            return "-"
        n = split(scope, parts, "::")
        kept = ""
        for (i = 1; i <= n; ++i)
            if (parts[i] !~ /^__anon/)
                kept = kept parts[i] "::"
        return kept
    }

    function add(key, where, what)
    {
        n = ++count[key]
        at[key, n] = where
        meaning[key, n] = what
    }

    {
        name = $1; kind = $2; where = $5; line = $6
        gsub(/[ \t]+/, " ", line)
        if (name ~ /^__anon/ || (kind == "macro" && name ~ /^JUCE_/) ||
            name ~ /^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_TEST_SUITE_P|TYPED_TEST_SUITE|REGISTER_TYPED_TEST_SUITE_P)$/)
            next
        space = named($3, $4)
        if (space == "-")
            next
        if (kind == "using")
        {
            if (space == "" && ! isHeader(where))
                opened[name] = 1
            next
        }
        if (kind !~ /^(class|struct|union|enum|function|variable|typedef|macro|alias|name)$/)
            next

        # What the entry means: an alias its words, a name taken from
        # elsewhere the name it takes, a definition in a header its full
        # name, any other definition itself.
        if (kind == "typedef")
            what = "alias " line
        else if (kind == "name")
        {
            what = line
            sub(/^ *using +(::)?/, "", what)
            sub(/ *;.*$/, "", what)
        }
        else if (isHeader(where))
            what = space name
        else
            what = where
        add(space name, where, what)
        if (isHeader(where))
        {
            inSpace[space name] = space
            plain[space name] = name
        }
    }

    END {
        # A name of a shared header namespace that some source opens at file
        # level is met at file level too.
        for (key in inSpace)
        {
            space = inSpace[key]
            sub(/::$/, "", space)
            if (space in opened)
                for (i = 1; i <= count[key]; ++i)
                    if (isHeader(at[key, i]))
                        extra[plain[key], at[key, i]] = meaning[key, i]
        }
        for (pair in extra)
        {
            split(pair, parts, SUBSEP)
            add(parts[1], parts[2], extra[pair])
            opens[parts[1], count[parts[1]]] = 1
        }

        status = 0
        for (key in count)
        {
            delete seenFile
            delete seenMeaning
            files = 0; sources = 0; meanings = 0; list = ""
            for (i = 1; i <= count[key]; ++i)
            {
                if (! (meaning[key, i] in seenMeaning))
                {
                    seenMeaning[meaning[key, i]] = 1
                    ++meanings
                }
                f = fileOf(at[key, i])
                if (f in seenFile)
                    continue
                seenFile[f] = 1
                ++files
                if (! isHeader(at[key, i]) || ((key, i) in opens))
                    ++sources
                list = list "  " at[key, i]
            }
            if (files > 1 && sources > 0 && meanings > 1)
            {
                print key ":" list
                status = 1
            }
        }
        exit status
    }
' | sort
