#!/usr/bin/env bash
# ./run as a person gives it: `./run --help` answers before anything is installed or built, and
# `../checkout/run b.wad` given in another folder starts the program there, so that it opens that folder's
# b.wad; `scripts/bench --help` and `scripts/fuzz --help` too answer before anything is installed or built, and
# scripts/fuzz refuses a time that is no number of seconds above 0. The scripts are the
# checkout's own, copied into a checkout of its own in a temporary folder; the package installer, CMake and
# the program beside it are stand-ins that note where they ran and with what, since the real install and
# build take a quarter of an hour. Writes only into its own temporary folder.
#   run-command.sh SOURCE_DIR
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

checkout=$work/checkout
elsewhere=$work/elsewhere
log=$work/log
mkdir -p "$checkout/scripts" "$checkout/build/app/app" "$work/tools" "$elsewhere/maps"
cp "$source/run" "$checkout/run"
cp "$source/scripts/bench" "$checkout/scripts/bench"
cp "$source/scripts/fuzz" "$checkout/scripts/fuzz"
# A stand-in notes its name, the folder it runs in and its arguments, one line each.
standIn() {
  cat >"$1" <<EOF
#!/usr/bin/env bash
{ echo "$2"; pwd; for argument; do echo "\$argument"; done; echo; } >>"$log"
EOF
  chmod +x "$1"
}
standIn "$checkout/scripts/install-deps" install-deps
standIn "$work/tools/cmake" cmake
standIn "$checkout/build/app/app/texelforge" texelforge
export PATH="$work/tools:$PATH"
: >"$elsewhere/b.wad"
: >"$elsewhere/maps/c.wad"

# Help, wherever it is asked for before `--`: nothing installed, configured, built or started.
for arguments in "--help" "-h" "b.wad --help"; do
  : >"$log"
  # shellcheck disable=SC2086
  said=$(cd "$elsewhere" && ../checkout/run $arguments) || fail "./run $arguments ended with $?"
  [[ $said == "usage: ./run [FILE.wad …]"* ]] || fail "./run $arguments said: $said"
  grep -q "installs\|builds" <<<"${said,,}" || fail "./run $arguments does not say that it installs and builds: $said"
  [ ! -s "$log" ] || fail "./run $arguments ran: $(cat "$log")"
  : >"$log"
  # shellcheck disable=SC2086
  said=$(cd "$elsewhere" && ../checkout/scripts/bench $arguments) || fail "scripts/bench $arguments ended with $?"
  [[ $said == "usage: scripts/bench"* ]] || fail "scripts/bench $arguments said: $said"
  [ ! -s "$log" ] || fail "scripts/bench $arguments ran: $(cat "$log")"
done
for arguments in "--help" "-h"; do
  : >"$log"
  said=$(cd "$elsewhere" && ../checkout/scripts/fuzz "$arguments") || fail "scripts/fuzz $arguments ended with $?"
  [[ $said == "usage: scripts/fuzz"* ]] || fail "scripts/fuzz $arguments said: $said"
  [ ! -s "$log" ] || fail "scripts/fuzz $arguments ran: $(cat "$log")"
done

# What is no number of seconds above 0 is refused, before anything is installed or built: libFuzzer would
# take 0 for no limit at all.
for arguments in 0 00 -5 1.5 ten "30 40"; do
  : >"$log"
  # shellcheck disable=SC2086
  code=0
  (cd "$elsewhere" && ../checkout/scripts/fuzz $arguments) >/dev/null 2>&1 || code=$?
  [ $code -eq 2 ] || fail "scripts/fuzz $arguments ended with $code, not 2"
  [ ! -s "$log" ] || fail "scripts/fuzz $arguments ran: $(cat "$log")"
done

# A fresh checkout is configured first; each start installs, builds, then runs the program where the command
# was given, with the names as given: the program reads them from there, as an installed texelforge does.
for fresh in yes no; do
  : >"$log"
  if [ $fresh = yes ]; then rm -f "$checkout/build/app/build.ninja"; else : >"$checkout/build/app/build.ninja"; fi
  (cd "$elsewhere" && ../checkout/run b.wad maps/c.wad -- -h) >/dev/null || fail "./run ended with $?"
  {
    printf '%s\n' install-deps "$elsewhere" ""
    [ $fresh = yes ] && printf '%s\n' cmake "$checkout" --preset app ""
    printf '%s\n' cmake "$checkout" --build --preset app --target texelforge ""
    printf '%s\n' texelforge "$elsewhere" b.wad maps/c.wad -- -h ""
  } >"$work/expected"
  diff -u "$work/expected" "$log" || fail "a start with fresh=$fresh ran otherwise than expected (above)"
done
echo "passed"
