// What a cluster's scheduler (Slurm) says of its tasks, so that a frame
// claimed by a task that has ended (cancelled, failed, its node dead) can
// be taken again by a run on any computer where the scheduler answers.
//
// A run inside a cluster task finds its task and cluster in its
// environment. `ask` runs the scheduler's own listing (`squeue`, found on
// the PATH, with fixed arguments and a bound on its time) once; a task the
// listing does not hold is asked about by its own id before it counts as
// ended. The answers hold for one look at the job file.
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
    /// The job array of that task ("" when it is none).
    static std::string OwnArray();

    /// Asks the scheduler for the state of every task it knows; false when
    /// it cannot be asked (no scheduler on the PATH, a failure, no answer
    /// within `boundMs`).
    bool ask(unsigned long boundMs = kAskBoundMs);
    /// Takes the scheduler's listing ("TASK STATE CLUSTER" lines) as `ask`
    /// reads it.
    void take_listing(const std::string& listing);
    /// True once a listing was taken.
    bool answered() const { return m_answered; }
    /// The cluster whose scheduler answered ("" when unknown).
    const std::string& cluster() const { return m_cluster; }

    enum class State
    {
        Live,   // pending, running, completing, suspended, requeued
        Ended,  // completed, cancelled, failed, its node failed, ... or forgotten
        Unknown // the scheduler could not tell
    };
    /// What the scheduler of `cluster` says of `task`. A task its listing
    /// does not hold is asked about by its id (once); a task the scheduler
    /// then does not know has ended (it forgets ended tasks after a while).
    /// Unknown for another cluster, or when no answer came.
    State state(const std::string& task, const std::string& cluster) const;

    static constexpr unsigned long kAskBoundMs = 10000;

private:
    std::unordered_map<std::string, std::string> m_states;
    mutable std::unordered_map<std::string, State> m_asked;
    std::string m_cluster;
    bool m_answered = false;
    unsigned long m_boundMs = kAskBoundMs;
};
