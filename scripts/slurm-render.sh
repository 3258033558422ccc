#!/bin/sh
# Renders a job on a Slurm cluster: submits a job array whose tasks each run
# `morvane -job JOB` on their node against the one shared job file, and
# prints the Slurm job id. Each task renders free frames until none is left,
# so each frame is rendered once, however many tasks run.
#   scripts/slurm-render.sh JOB [TASKS]
# TASKS: how many tasks (default: one per frame still to render; never more).
# JOB lies in a folder that every node mounts at the same path, beside its
# project; the program is MORVANE (default: build/bin/morvane of this tree),
# installed at the same path on every node. Slurm's own variables choose
# the rest (SBATCH_PARTITION, SBATCH_TIMELIMIT, SBATCH_ACCOUNT ...). Each
# task's output goes to slurm-JOBID_TASK.out beside the job; a task whose
# node fails runs again under the same id and adds to that file. Exits 2
# when the job file cannot be read (or is damaged), 1 when the frames left
# are only those given up.
set -eu

usage() {
    echo "usage: $0 JOB [TASKS]" >&2
    exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
HERE=$(cd "$(dirname "$0")" && pwd)
MORVANE=${MORVANE:-$HERE/../build/bin/morvane}
if [ ! -f "$1" ]; then
    echo "$0: there is no job file $1" >&2
    exit 2
fi
JOB=$(realpath -- "$1")
if [ ! -x "$MORVANE" ]; then
    echo "$0: there is no program $MORVANE (set MORVANE)" >&2
    exit 2
fi
MORVANE=$(realpath -- "$MORVANE")

# "Job PATH: N frames, D done, C claimed, F free[, G given up]": the frames
# not yet done, and those given up after failing again and again.
STATUS=$("$MORVANE" -jobstatus "$JOB") || exit 2
COUNTS=$(printf '%s\n' "$STATUS" |
    sed -n '1s/.*: \([0-9]*\) frames, \([0-9]*\) done, .* free\(, \([0-9]*\) given up\)\{0,1\}$/\1 \2 \4/p')
if [ -z "$COUNTS" ]; then
    echo "$0: cannot read the frames of $JOB" >&2
    exit 2
fi
read -r ALL DONE GIVEN_UP <<COUNTS
$COUNTS
COUNTS
GIVEN_UP=${GIVEN_UP:-0}
LEFT=$((ALL - DONE - GIVEN_UP))
if [ "$LEFT" -eq 0 ]; then
    if [ "$GIVEN_UP" -gt 0 ]; then
        echo "$0: $GIVEN_UP frames of $JOB failed too often and are given up" \
            "(morvane -jobstatus lists them); free their lines to render them again" >&2
        exit 1
    fi
    echo "$0: every frame of $JOB is done; nothing submitted" >&2
    exit 0
fi
TASKS=${2:-$LEFT}
case "$TASKS" in
'' | *[!0-9]*) usage ;;
esac
[ "$TASKS" -ge 1 ] || usage
[ "$TASKS" -le "$LEFT" ] || TASKS=$LEFT

# A task whose node fails runs again (it takes back its own frames), and its
# log grows on instead of starting afresh.
NAME=$(basename "$JOB" .job)
ID=$(sbatch --parsable --array="1-$TASKS" --job-name="morvane-$NAME" --requeue \
    --open-mode=append --output="$(dirname "$JOB")/slurm-%A_%a.out" \
    "$HERE/slurm-task.sh" "$MORVANE" "$JOB")
# "ID" or "ID;CLUSTER"
echo "${ID%%;*}"
