# The heap settings the memory scripts compare, by name, as GLIBC_TUNABLES texts: "program" as the program
# restarts itself (huge pages), "pad" the same with the 64 MB heap pad it once added, "system" the system's
# heap, and smaller pads and fewer thread heaps. Sourced by ml_heap_settings.sh and ml_boot_memory_phases.sh.
# shellcheck shell=bash disable=SC2034
huge=glibc.malloc.hugetlb=1
declare -A setting=(
  [program]="$huge"
  [pad]="$huge:glibc.malloc.top_pad=67108864"
  [pad32]="$huge:glibc.malloc.top_pad=33554432"
  [pad8]="$huge:glibc.malloc.top_pad=8388608"
  [arenas4]="$huge:glibc.malloc.arena_max=4"
  [system]="glibc.malloc.hugetlb=0"
)
