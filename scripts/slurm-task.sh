#!/bin/sh
# One task of the job array that slurm-render.sh submits: renders free
# frames of the job until none is left. A farm's node has no display.
#   slurm-task.sh MORVANE JOB
unset DISPLAY WAYLAND_DISPLAY
exec "$1" -job "$2"
