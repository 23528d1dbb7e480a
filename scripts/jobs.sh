# Sourced by the build scripts: parallel jobs, one per core, but no more than
# the free memory holds (a heavy translation unit takes about 1.5 GB).
# ZORVAN_JOBS, when set, is a further upper limit.
zorvan_jobs() {
  local cores mem_kb by_mem
  cores=$(nproc)
  if [ -n "${ZORVAN_JOBS:-}" ] && [ "$ZORVAN_JOBS" -gt 0 ] 2>/dev/null && [ "$ZORVAN_JOBS" -lt "$cores" ]; then
    cores=$ZORVAN_JOBS
  fi
  mem_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  by_mem=$(( mem_kb / 1500000 ))
  [ "$by_mem" -lt 1 ] && by_mem=1
  [ "$by_mem" -lt "$cores" ] && cores=$by_mem
  echo "$cores"
}
