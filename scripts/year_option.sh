# Sourced by the build scripts: TakeYearOption "$@" takes a leading
# --year NNNN (the year the greeting shows, four digits) and leaves it in
# $year, empty without it, and the other arguments in remainingArguments. A
# year that is not four digits ends the script with a usage error (status 2).
TakeYearOption() {
    year=""
    remainingArguments=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --year)
            [ $# -ge 2 ] || { echo "$0: --year needs four digits, such as --year 2028" >&2; exit 2; }
            year=$2
            shift 2
            ;;
        --year=*)
            year=${1#--year=}
            shift
            ;;
        *)
            remainingArguments+=("$1")
            shift
            ;;
        esac
    done
    if [ -n "$year" ] && ! [[ "$year" =~ ^[0-9]{4}$ ]]; then
        echo "$0: --year needs four digits, such as --year 2028, not '$year'" >&2
        exit 2
    fi
}
