# Reports in the system's code pages under Wine: with a Cyrillic Unix locale Wine's ANSI code
# page is 1251 and its OEM code page 866, and the program's fonts (made for the system's code
# page) print a Windows-1251 report, and a DOS 866 report read with -ansi, in Cyrillic. The
# locale is compiled into the stage's folder when the system has not got it.

# codepages_locale: sets codepages_locpath to where a Russian UTF-8 locale can be found
# (empty: the system's own); status 1 when none can be had.
codepages_locale() {
    codepages_locpath=""
    if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then return 0; fi
    codepages_locpath=$work/locale
    mkdir -p "$codepages_locpath"
    localedef -i ru_RU -f UTF-8 "$codepages_locpath/ru_RU.UTF-8" >"$work/localedef.log" 2>&1
}

# The same table as the Linux build's: report, its encoding, options, text.
check_codepages() {
    if ! codepages_locale; then
        fail "code pages: no ru_RU.UTF-8 locale (localedef: $(tail -n 1 "$work/localedef.log"))"
        return
    fi
    local row name codec options text label job
    local table=(
        "ru1251|cp1251||Счёт № 42 Иванов И.И. Итого 1250,00 руб."
        "ru866|cp866|-ansi|Склад: остаток 5 шт. Москва"
    )
    for row in "${table[@]}"; do
        IFS='|' read -r name codec options text <<<"$row"
        label="code page $codec ${options:-(no option)} under a Cyrillic locale"
        mkdir -p "$runs/cp-$name"
        python3 -c 'import sys; open(sys.argv[1], "wb").write((sys.argv[3] + "\n").encode(sys.argv[2]))' \
            "$runs/cp-$name/$name.txt" "$codec" "$text"
        # shellcheck disable=SC2086
        LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LOCPATH=${codepages_locpath:-/usr/lib/locale} \
            print_run "cp-$name" -pitch=10 $options "$name.txt"
        expect_run_ok "$label" 1
        [ "${#run_jobs[@]}" -eq 1 ] || continue
        job=${run_jobs[0]}
        if ! to_pdf "$job"; then
            fail "$label: ps2pdf could not read the PostScript"
            continue
        fi
        expect_eq "$label: printed text" "$text" \
            "$(tr -s ' \n\f' ' ' <"$job.txt" | sed 's/^ //;s/ $//')"
    done
}
