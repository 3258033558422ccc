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
# task's output goes to slurm-JOBID_TASK.out beside the job.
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

# "Job PATH: N frames, D done, C claimed, F free": frames not yet done.
STATUS=$("$MORVANE" -jobstatus "$JOB") || exit 2
LEFT=$(printf '%s\n' "$STATUS" | sed -n '1s/.*: \([0-9]*\) frames, \([0-9]*\) done,.*/\1 \2/p' |
    { read -r all done && echo $((all - done)); })
if [ -z "$LEFT" ]; then
    echo "$0: cannot read the frames of $JOB" >&2
    exit 2
fi
if [ "$LEFT" -eq 0 ]; then
    echo "$0: every frame of $JOB is done; nothing submitted" >&2
    exit 0
fi
TASKS=${2:-$LEFT}
case "$TASKS" in
'' | *[!0-9]*) usage ;;
esac
[ "$TASKS" -ge 1 ] || usage
[ "$TASKS" -le "$LEFT" ] || TASKS=$LEFT

NAME=$(basename "$JOB" .job)
ID=$(sbatch --parsable --array="1-$TASKS" --job-name="morvane-$NAME" \
    --output="$(dirname "$JOB")/slurm-%A_%a.out" \
    "$HERE/slurm-task.sh" "$MORVANE" "$JOB")
# "ID" or "ID;CLUSTER"
echo "${ID%%;*}"
