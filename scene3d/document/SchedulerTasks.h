// What a cluster's scheduler (Slurm) says of its tasks, so that a frame
// claimed by a task that has ended (cancelled, failed, its node dead) can
// be taken again by a run on any computer.
//
// A run inside a cluster task finds its task and cluster in its
// environment; `ask` runs the scheduler's own listing (`squeue`, found on
// the PATH, with fixed arguments and a bound on its time) once, and the
// answers hold for that one look at the job file.
#pragma once

#include <string>
#include <unordered_map>

class SchedulerTasks
{
public:
    /// The task this run is ("" outside a cluster): "ARRAY_INDEX" for a
    /// task of a job array, else the job's id.
    static std::string OwnTask();
    /// The cluster of that task ("" outside a cluster).
    static std::string OwnCluster();

    /// Asks the scheduler for the state of every task it knows; false when
    /// it cannot be asked (no scheduler on the PATH, a failure, no answer
    /// within `boundMs`).
    bool ask(unsigned long boundMs = kAskBoundMs);
    /// Takes the scheduler's listing ("TASK STATE" lines) as `ask` reads it.
    void take_listing(const std::string& listing);
    /// True when the scheduler lists the task as ended, or lists it no
    /// longer (it forgets ended tasks after a while).
    bool has_ended(const std::string& task) const;

    static constexpr unsigned long kAskBoundMs = 10000;

private:
    std::unordered_map<std::string, std::string> m_states;
};
