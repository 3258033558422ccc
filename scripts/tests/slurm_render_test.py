#!/usr/bin/env python3
"""A render job on a Slurm cluster of one node that the test starts itself.

munged, slurmctld and slurmd run as the test's user with a configuration
in a scratch folder (no system service is touched); scripts/slurm-render.sh
submits the demo job of 8 frames as 4 tasks. Checked: each frame rendered
exactly once (the tasks' own lines), the pictures byte-identical to a
single process's, the job file all done; a task cancelled in the middle of
a frame leaves that frame to the next run, which renders it once; a frame
claimed by a task of another computer that the scheduler says has ended is
taken again. Under CI=true a cluster that cannot start fails the test with
its logs.

    slurm_render_test.py MORVANE MORVANE_DEMO SCRIPTS_FOLDER
"""

import getpass
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

MORVANE, DEMO, SCRIPTS = sys.argv[1:4] if len(sys.argv) >= 4 else ("", "", "")
FRAMES = 8
TASKS = 4
# Generous bounds only, so that a hanging cluster cannot hang the test.
START_BOUND = 60
RUN_BOUND = 400


def wait_until(condition, bound, what):
    """Polls `condition` until it holds; fails after `bound` seconds."""
    end = time.monotonic() + bound
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    """munged, slurmctld and slurmd of one node, in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        self.env = dict(os.environ, SLURM_CONF=os.path.join(folder, "slurm.conf"))
        self.node = socket.gethostname().split(".")[0]

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self):
        os.makedirs(self.path("state"))
        os.makedirs(self.path("spool"))
        with open(self.path("munge.key"), "wb") as key:
            key.write(os.urandom(1024))
        os.chmod(self.path("munge.key"), 0o400)
        user = getpass.getuser()
        conf = f"""ClusterName=morvanetest
SlurmctldHost={self.node}(127.0.0.1)
SlurmctldPort={free_port()}
SlurmdPort={free_port()}
AuthType=auth/munge
AuthInfo=socket={self.path("munge.socket")}
CredType=cred/munge
SlurmUser={user}
SlurmdUser={user}
StateSaveLocation={self.path("state")}
SlurmdSpoolDir={self.path("spool")}
SlurmctldPidFile={self.path("slurmctld.pid")}
SlurmdPidFile={self.path("slurmd.pid")}
SlurmctldLogFile={self.path("slurmctld.log")}
SlurmdLogFile={self.path("slurmd.log")}
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SlurmdParameters=config_overrides
KillWait=2
MinJobAge=600
NodeName={self.node} NodeAddr=127.0.0.1 CPUs={TASKS} State=UNKNOWN
PartitionName=farm Nodes={self.node} Default=YES MaxTime=INFINITE State=UP
"""
        with open(self.env["SLURM_CONF"], "w") as f:
            f.write(conf)
        self.run(["munged", "--force", "--socket=" + self.path("munge.socket"),
                  "--key-file=" + self.path("munge.key"),
                  "--pid-file=" + self.path("munged.pid"),
                  "--log-file=" + self.path("munged.log"),
                  "--seed-file=" + self.path("munged.seed")])
        self.run(["slurmctld", "-i"])
        self.run(["slurmd"])
        wait_until(lambda: "idle" in self.output(["sinfo", "-h", "-o", "%T"]),
                   START_BOUND, "the node to be idle")

    def run(self, command, check=True):
        r = subprocess.run(command, env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed ({r.returncode}): "
                                 f"{r.stderr}\n{self.logs()}")
        return r

    def output(self, command):
        return self.run(command, check=False).stdout

    def logs(self):
        text = ""
        for name in ("munged.log", "slurmctld.log", "slurmd.log"):
            try:
                with open(self.path(name), errors="replace") as f:
                    text += f"--- {name}\n" + f.read()[-4000:]
            except OSError:
                text += f"--- {name}: none\n"
        return text

    def states(self, job):
        """Task id -> state of the tasks of an array job."""
        out = self.output(["squeue", "-h", "-t", "all", "-o", "%i %F %T"])
        states = {}
        for line in out.splitlines():
            task, array, state = line.split()
            if array == job:
                states[task] = state
        return states

    def wait_for_end(self, job):
        live = ("PENDING", "RUNNING", "CONFIGURING", "COMPLETING", "SUSPENDED")

        def ended():
            states = self.states(job)
            return states and not any(s in live for s in states.values())
        wait_until(ended, RUN_BOUND, f"job {job} to end")

    def stop(self):
        self.run(["scontrol", "shutdown"], check=False)
        self.run(["munged", "--stop", "--socket=" + self.path("munge.socket")], check=False)
        for pid_file in ("slurmctld.pid", "slurmd.pid", "munged.pid"):
            try:
                with open(self.path(pid_file)) as f:
                    pid = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
            try:
                wait_until(lambda: not os.path.exists(f"/proc/{pid}"), 20, pid_file)
            except AssertionError:
                os.kill(pid, 9)


def frame_marks(job):
    with open(job) as f:
        lines = f.read().splitlines()[1:]
    return [line.split("\t")[0] for line in lines if line.strip()]


def rendered(folder):
    """Frame -> how often the tasks' outputs say it was rendered."""
    counts = {}
    for name in os.listdir(folder):
        if name.startswith("slurm-") and name.endswith(".out"):
            with open(os.path.join(folder, name), errors="replace") as f:
                for n in re.findall(r"frame (\d+) rendered", f.read()):
                    counts[int(n)] = counts.get(int(n), 0) + 1
    return counts


def pictures(folder):
    out = {}
    frames = os.path.join(folder, "frames")
    for name in sorted(os.listdir(frames)):
        with open(os.path.join(frames, name), "rb") as f:
            out[name] = f.read()
    return out


class SlurmRender(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel"):
            if not shutil.which(tool):
                raise AssertionError(f"{tool} is missing: scripts/install-deps.sh installs it")
        cls.scratch = tempfile.mkdtemp(prefix="mrv-slurm-")
        # The program's settings and temporary files, the same for every task.
        os.environ.update(MRV_HEADLESS="1", TMPDIR=cls.scratch,
                          MRV_REGISTRY_FILE=os.path.join(cls.scratch, "registry"),
                          MORVANE=os.path.abspath(MORVANE))
        os.environ.pop("DISPLAY", None)
        cls.cluster = Cluster(os.path.join(cls.scratch, "cluster"))
        os.makedirs(cls.cluster.folder)
        try:
            cls.cluster.start()
        except Exception:
            cls.cluster.stop()
            raise
        cls.single = cls.make_demo("single")
        r = subprocess.run([MORVANE, "-job", cls.single], capture_output=True, text=True,
                           timeout=RUN_BOUND)
        assert r.returncode == 0, r.stderr
        cls.expected = pictures(os.path.dirname(cls.single))
        assert len(cls.expected) == FRAMES, cls.expected.keys()

    @classmethod
    def tearDownClass(cls):
        cls.cluster.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    @classmethod
    def make_demo(cls, name):
        folder = os.path.join(cls.scratch, name, "demo")
        os.makedirs(folder)
        r = subprocess.run([DEMO, folder, str(FRAMES)], capture_output=True, text=True,
                           timeout=RUN_BOUND)
        assert r.returncode == 0, r.stderr
        return os.path.join(folder, "demo.job")

    def submit(self, job, *tasks):
        r = self.cluster.run([os.path.join(SCRIPTS, "slurm-render.sh"), job, *tasks])
        job_id = r.stdout.strip()
        self.assertRegex(job_id, r"^\d+$", r.stderr)
        return job_id

    def check_done(self, job):
        folder = os.path.dirname(job)
        self.assertEqual(frame_marks(job), [f"d{n}" for n in range(1, FRAMES + 1)],
                         self.cluster.logs())
        self.assertEqual(rendered(folder), {n: 1 for n in range(1, FRAMES + 1)})
        self.assertEqual(pictures(folder), self.expected)

    def test_tasks_of_an_array_render_each_frame_once(self):
        job = self.make_demo("farm")
        array = self.submit(job, str(TASKS))
        self.cluster.wait_for_end(array)
        self.assertEqual(set(self.cluster.states(array).values()), {"COMPLETED"})
        self.assertEqual(len(self.cluster.states(array)), TASKS)
        self.check_done(job)
        status = subprocess.run([MORVANE, "-jobstatus", job], capture_output=True, text=True)
        self.assertEqual(status.returncode, 0)
        self.assertIn(f"{FRAMES} frames, {FRAMES} done, 0 claimed, 0 free", status.stdout)

    def test_a_frame_of_a_cancelled_task_is_rendered_by_the_next_run(self):
        job = self.make_demo("cancelled")
        # One task alone, cancelled in the middle of its first frame.
        array = self.submit(job, "1")

        def claim():
            with open(job) as f:
                m = re.search(r"^w(\d+)\t.* slurm : (\d+_\d+) ", f.read(), re.M)
            return m and (int(m.group(1)), m.group(2))
        frame, task = wait_until(claim, RUN_BOUND, "a claim")
        self.cluster.run(["scancel", task])
        self.cluster.wait_for_end(array)
        self.assertEqual(self.cluster.states(array), {task: "CANCELLED"})
        self.assertEqual(frame_marks(job)[frame - 1], f"w{frame}")
        self.assertNotIn(f"frame {frame} rendered", self.task_output(job, task))

        # A second run finishes the job, the cancelled frame too, once.
        self.cluster.wait_for_end(self.submit(job, str(TASKS)))
        self.check_done(job)

        # A frame claimed by that task on a computer that is gone: the
        # scheduler says the task has ended, so a run (one task by default:
        # one frame is left) takes it again.
        with open(job) as f:
            lines = f.read().splitlines()
        lines[frame] = (f"w{frame}\tcomputer : 'gone-node' user : 'u' process : 1 since 1 "
                        f"claimed : 2026-12-31T00:00:00Z slurm : {task} cluster : 'morvanetest'")
        with open(job, "w") as f:
            f.write("\n".join(lines) + "\n")
        picture = os.path.join(os.path.dirname(job), "frames", sorted(self.expected)[frame - 1])
        os.remove(picture)
        again = self.submit(job)
        self.cluster.wait_for_end(again)
        self.assertEqual(len(self.cluster.states(again)), 1)
        self.assertEqual(frame_marks(job), [f"d{n}" for n in range(1, FRAMES + 1)])
        self.assertEqual(pictures(os.path.dirname(job)), self.expected)
        self.assertEqual(rendered(os.path.dirname(job))[frame], 2)

    def task_output(self, job, task):
        """The output of one task of an array (slurm-ARRAY_INDEX.out)."""
        with open(os.path.join(os.path.dirname(job), f"slurm-{task}.out"), errors="replace") as f:
            return f.read()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
