# Sourced by scripts/fuzz and scripts/fuzz-campaign: the fuzz targets and their build.

fuzz_targets=(fuzz_profile fuzz_picture fuzz_import)
fuzz_build=${FUZZ_BUILD_DIR:-build-fuzz}

# Builds every fuzz target with clang into $fuzz_build.
build_fuzz_targets() {
  local tool
  for tool in clang clang++ cmake ninja; do
    if ! command -v "$tool" >/dev/null; then
      echo "$0: $tool is missing; scripts/install-deps installs it" >&2
      exit 2
    fi
  done
  local werror=()
  [ -n "${WERROR:-}" ] && werror=(-DRIVALSCOPE_WERROR="$WERROR")
  cmake --preset fuzz -B "$fuzz_build" "${werror[@]}" >/dev/null
  cmake --build "$fuzz_build" --parallel "${JOBS:-$(nproc)}" --target "${fuzz_targets[@]}" >/dev/null
}

# The options every run of target $1 takes: its dictionary, if it has one.
fuzz_dictionary() {
  local name=${1#fuzz_}
  if [ -f "tests/fuzz/$name.dict" ]; then
    echo "-dict=tests/fuzz/$name.dict"
  fi
}
