#!/usr/bin/env python3
"""Render jobs on a Slurm cluster of two nodes that the test starts itself.

munged, slurmctld and two slurmd run as the test's user (root: each node is
a namespace of host names of its own, so that its programs see their own
computer's name) with a configuration in a scratch folder; no system
service is touched. scripts/slurm-render.sh submits the demo job. Checked,
a suite each (the first argument after the three paths names one, else all
run):

Render  each frame rendered exactly once (the tasks' own lines), the
        pictures byte-identical to a single process's, the job file all
        done; a task cancelled in the middle of a frame leaves that frame
        to the next run, which renders it once; a claim of a task of the
        cluster that has ended is taken again because the scheduler says
        so, on the submitting computer too (`-jobstatus`); a claim that
        nobody can judge is taken again only after the claim timeout, and a
        claim of a live computer outside the cluster ends the array's last
        task non-zero, `-jobstatus` naming its frame.
LostNode  a node killed whole in the middle of the job: its tasks run again
        on the other node and the same array ends with every frame
        rendered once, its tasks' logs whole.
Damaged  a job file cut short is refused by the script and by a task
        (exit 2, its line named) and never rewritten.
Skewed  a computer outside the cluster whose clock runs ten minutes behind
        renders the same job beside the array, with a claim timeout of one
        minute: no frame is rendered twice.

Under CI=true a cluster that cannot start fails the test with its logs.

    slurm_render_test.py MORVANE MORVANE_DEMO SCRIPTS_FOLDER [SUITE]
"""

import getpass
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

MORVANE, DEMO, SCRIPTS = sys.argv[1:4] if len(sys.argv) >= 4 else ("", "", "")
SUITE = sys.argv[4] if len(sys.argv) >= 5 else ""
FRAMES = 16
TASKS = 4
NODES = ("mrvn1", "mrvn2")
CPUS_A_NODE = 2
# The frames' order is what is tested, not their look: small pictures keep
# each frame's cost low, and still long enough for a node to be lost
# in the middle of one.
PICTURE_SIZE = "80x60"
FULL_PICTURE_SIZE = "320x240"
CANCELLED_FRAMES = 4
CLUSTER_NAME = "morvanetest"
# Generous bounds only, so that a hanging cluster cannot hang the test.
START_BOUND = 60
RUN_BOUND = 600
IN_CI = os.environ.get("CI") == "true"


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


def running(pid):
    """The process runs (a zombie nobody reaps has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False


def namespace_of(pid):
    try:
        return os.readlink(f"/proc/{pid}/ns/uts")
    except OSError:
        return None


def environment_of(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def processes_in(namespace, marker):
    """The running processes whose namespace of host names is `namespace`
    and whose environment holds `marker` (a namespace's number is given
    again once it is gone: the marker keeps another's processes out)."""
    pids = []
    for name in os.listdir("/proc"):
        if name.isdigit() and namespace_of(name) == namespace and running(name) and \
                marker in environment_of(name):
            pids.append(int(name))
    return pids


def as_computer(name, command):
    """`command` run on a computer of its own named `name`."""
    return ["unshare", "--uts", "sh", "-c", f'hostname {name} && exec "$0" "$@"'] + command


class Cluster:
    """munged, slurmctld and a slurmd a node, in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        self.env = dict(os.environ, SLURM_CONF=os.path.join(folder, "slurm.conf"))
        self.host = socket.gethostname().split(".")[0]
        self.namespaces = {}

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self):
        os.makedirs(self.path("state"))
        with open(self.path("munge.key"), "wb") as key:
            key.write(os.urandom(1024))
        os.chmod(self.path("munge.key"), 0o400)
        user = getpass.getuser()
        nodes = "".join(f"NodeName={n} NodeAddr=127.0.0.1 Port={free_port()} "
                        f"CPUs={CPUS_A_NODE} State=UNKNOWN\n" for n in NODES)
        # A node that stops answering is down after seconds, and its tasks
        # run again seconds later: the scheduler looks at pending tasks
        # every second or two, not every half minute.
        conf = f"""ClusterName={CLUSTER_NAME}
SlurmctldHost={self.host}(127.0.0.1)
SlurmctldPort={free_port()}
AuthType=auth/munge
AuthInfo=socket={self.path("munge.socket")},cred_expire=10
CredType=cred/munge
SlurmUser={user}
SlurmdUser={user}
StateSaveLocation={self.path("state")}
SlurmdSpoolDir={self.path("spool-%n")}
SlurmctldPidFile={self.path("slurmctld.pid")}
SlurmdPidFile={self.path("slurmd-%n.pid")}
SlurmctldLogFile={self.path("slurmctld.log")}
SlurmdLogFile={self.path("slurmd-%n.log")}
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
SlurmdTimeout=5
MessageTimeout=5
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SlurmdParameters=config_overrides
KillWait=2
MinJobAge=600
SchedulerParameters=sched_interval=2,bf_interval=1
{nodes}PartitionName=farm Nodes={",".join(NODES)} Default=YES MaxTime=INFINITE State=UP
"""
        with open(self.env["SLURM_CONF"], "w") as f:
            f.write(conf)
        self.run(["munged", "--force", "--socket=" + self.path("munge.socket"),
                  "--key-file=" + self.path("munge.key"),
                  "--pid-file=" + self.path("munged.pid"),
                  "--log-file=" + self.path("munged.log"),
                  "--seed-file=" + self.path("munged.seed")])
        self.run(["slurmctld", "-i"])
        for node in NODES:
            self.start_node(node)
        wait_until(lambda: self.output(["sinfo", "-h", "-N", "-o", "%T"]).split().count("idle")
                   == len(NODES), START_BOUND, "the nodes to be idle")

    def start_node(self, node):
        pid_file = self.path(f"slurmd-{node}.pid")
        if os.path.exists(pid_file):
            os.remove(pid_file)
        subprocess.run(as_computer(node, ["slurmd"]), env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def started():
            try:
                with open(pid_file) as f:
                    pid = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                return None
            return namespace_of(pid)
        self.namespaces[node] = wait_until(started, START_BOUND, f"slurmd of {node}")

    def kill_node(self, node):
        """Every process of the node killed at once, as when it loses power."""
        namespace = self.namespaces.pop(node, None)
        if not namespace:
            return

        marker = ("SLURM_CONF=" + self.env["SLURM_CONF"]).encode()

        def gone():
            pids = processes_in(namespace, marker)
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            return not pids
        wait_until(gone, START_BOUND, f"the processes of {node} to end")

    def run(self, command, check=True, env=None):
        r = subprocess.run(command, env=env or self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed ({r.returncode}): "
                                 f"{r.stderr}\n{self.logs()}")
        return r

    def output(self, command):
        return self.run(command, check=False).stdout

    def logs(self):
        text = ""
        for name in ["munged.log", "slurmctld.log"] + [f"slurmd-{n}.log" for n in NODES]:
            try:
                with open(self.path(name), errors="replace") as f:
                    text += f"--- {name}\n" + f.read()[-4000:]
            except OSError:
                text += f"--- {name}: none\n"
        return text

    def states(self, job):
        """Task id -> state of the tasks of an array job."""
        out = self.output(["squeue", "-h", "-r", "-t", "all", "-o", "%i %F %T"])
        states = {}
        for line in out.splitlines():
            task, array, state = line.split()
            if array == job:
                states[task] = state
        return states

    def nodes_of(self, job):
        """Task id -> node of the running tasks of an array job."""
        out = self.output(["squeue", "-h", "-r", "-t", "running", "-o", "%i %F %N"])
        return {t: n for t, a, n in (line.split() for line in out.splitlines()) if a == job}

    def exit_code(self, task):
        m = re.search(r"\bExitCode=(\d+):", self.output(["scontrol", "show", "job", task]))
        return int(m.group(1)) if m else None

    def wait_for_end(self, job):
        live = ("PENDING", "RUNNING", "CONFIGURING", "COMPLETING", "SUSPENDED", "REQUEUED")

        def ended():
            states = self.states(job)
            return states and not any(s in live for s in states.values())
        wait_until(ended, RUN_BOUND, f"job {job} to end")

    def stop(self):
        self.run(["scontrol", "shutdown"], check=False)
        for node in list(self.namespaces):
            self.kill_node(node)
        self.run(["munged", "--stop", "--socket=" + self.path("munge.socket")], check=False)
        for pid_file in ("slurmctld.pid", "munged.pid"):
            try:
                with open(self.path(pid_file)) as f:
                    pid = int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
            try:
                wait_until(lambda: not running(pid), 20, pid_file)
            except AssertionError:
                os.kill(pid, signal.SIGKILL)


def job_lines(job):
    with open(job) as f:
        return f.read().splitlines()


def frame_marks(job):
    """The marks of the frame lines ("d1", "w2", "3"), comment lines left out."""
    return [line.split("\t")[0] for line in job_lines(job)[1:]
            if line.strip() and not line.startswith(";")]


def done_by(job, computer):
    """The frames marked done by a run on `computer`."""
    return [int(n) for n in re.findall(rf"^d(\d+)\tcomputer : '{computer}' ",
                                       "\n".join(job_lines(job)), re.M)]


def rendered(folder, *extra):
    """Frame -> how often the tasks' outputs (and `extra` files) say it was
    rendered."""
    counts = {}
    files = [os.path.join(folder, n) for n in os.listdir(folder)
             if n.startswith("slurm-") and n.endswith(".out")] + list(extra)
    for name in files:
        with open(name, errors="replace") as f:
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


def all_done(frames=FRAMES):
    return [f"d{n}" for n in range(1, frames + 1)]


class Farm(unittest.TestCase):
    """A cluster of its own for each suite, and the pictures of the demo
    job rendered by one process."""

    single = None

    @classmethod
    def setUpClass(cls):
        for tool in ("munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "unshare"):
            if not shutil.which(tool):
                raise AssertionError(f"{tool} is missing: scripts/install-deps.sh installs it")
        if os.geteuid() != 0:
            # The nodes are namespaces of host names, which only root makes.
            if IN_CI:
                raise AssertionError("the farm's test runs as root in CI")
            raise unittest.SkipTest("the nodes of the test cluster need root")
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

    @classmethod
    def tearDownClass(cls):
        cls.cluster.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    @classmethod
    def make_demo(cls, name, frames=FRAMES, size=PICTURE_SIZE):
        folder = os.path.join(cls.scratch, name, "demo")
        os.makedirs(folder)
        r = subprocess.run([DEMO, folder, str(frames), size], capture_output=True,
                           text=True, timeout=RUN_BOUND)
        assert r.returncode == 0, r.stderr
        return os.path.join(folder, "demo.job")

    @property
    def expected(self):
        """The pictures of the demo job rendered by one process, made the
        first time a suite asks."""
        if Farm.single is None:
            single = self.make_demo("single")
            r = subprocess.run([MORVANE, "-job", single], capture_output=True, text=True,
                               timeout=RUN_BOUND)
            assert r.returncode == 0, r.stderr
            Farm.single = pictures(os.path.dirname(single))
            assert len(Farm.single) == FRAMES, Farm.single.keys()
        return Farm.single

    def submit(self, job, *tasks, env=None):
        r = self.cluster.run([os.path.join(SCRIPTS, "slurm-render.sh"), job, *tasks],
                             env=env)
        job_id = r.stdout.strip()
        self.assertRegex(job_id, r"^\d+$", r.stderr)
        return job_id

    def status(self, job, env=None):
        """What `morvane -jobstatus` says on the submitting computer."""
        r = self.cluster.run([MORVANE, "-jobstatus", job], check=False, env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout

    def check_done(self, job, *extra, lost=None, frames=FRAMES, same_pictures=True):
        """Every frame done, its picture a single process's, and said
        rendered once; a frame the `lost` computer marked done may lack its
        line, which dies with the node when it is lost between the mark and
        the line. `same_pictures` off leaves the pictures unchecked, for a
        job of other frames or size than the single process's."""
        folder = os.path.dirname(job)
        self.assertEqual(frame_marks(job), all_done(frames), self.cluster.logs())
        said = rendered(folder, *extra)
        silent = set(done_by(job, lost)) - set(said) if lost else set()
        self.assertEqual(said, {n: 1 for n in range(1, frames + 1) if n not in silent})
        if same_pictures:
            self.assertEqual(pictures(folder), self.expected)

    def task_output(self, job, task):
        """The output of one task of an array (slurm-ARRAY_INDEX.out); empty
        before it has one."""
        try:
            with open(os.path.join(os.path.dirname(job), f"slurm-{task}.out"),
                      errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def write_claim(self, job, frame, stamp):
        lines = job_lines(job)
        at = next(i for i, line in enumerate(lines) if line.split("\t")[0] in
                  (str(frame), f"d{frame}", f"w{frame}"))
        lines[at] = f"w{frame}\t{stamp}"
        with open(job, "w") as f:
            f.write("\n".join(lines) + "\n")
        picture = os.path.join(os.path.dirname(job), "frames", sorted(self.expected)[frame - 1])
        if os.path.exists(picture):
            os.remove(picture)


def claimed(minutes_ago):
    """A claim time `minutes_ago` minutes before now."""
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() - minutes_ago * 60))


class Render(Farm):
    def test_tasks_of_an_array_render_each_frame_once(self):
        job = self.make_demo("farm")
        array = self.submit(job, str(TASKS))
        self.cluster.wait_for_end(array)
        states = self.cluster.states(array)
        self.assertEqual(set(states.values()), {"COMPLETED"},
                         "".join(f"--- {t} {s}\n{self.task_output(job, t)}"
                                 for t, s in states.items() if s != "COMPLETED"))
        self.assertEqual(len(states), TASKS)
        self.check_done(job)
        # Both nodes rendered, and each line says where.
        text = "".join(self.task_output(job, t) for t in self.cluster.states(array))
        for node in NODES:
            self.assertIn(f"morvane: {node}: Job {job}: frame ", text)
        self.assertIn(f"{FRAMES} frames, {FRAMES} done, 0 claimed, 0 free", self.status(job))

    def test_a_frame_of_a_cancelled_task_is_rendered_by_the_next_run(self):
        # A few frames of the demo's own picture size: they last long
        # enough, in the optimised build too, for a cancel to land in the
        # middle of one.
        job = self.make_demo("cancelled", CANCELLED_FRAMES, FULL_PICTURE_SIZE)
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
        self.check_done(job, frames=CANCELLED_FRAMES, same_pictures=False)

    def test_a_claim_of_an_ended_task_is_taken_again_because_the_scheduler_says_so(self):
        job = self.make_demo("ended-task")
        first = self.submit(job, "1")
        self.cluster.wait_for_end(first)
        self.check_done(job)
        # A fresh claim of that task from a computer that is gone: far inside
        # the claim timeout, so only the scheduler can say it has ended.
        frame = 5
        self.write_claim(job, frame, f"computer : 'gone-node' user : 'u' process : 1 since 1 "
                                     f"claimed : {claimed(1)} slurm : {first}_1 cluster : "
                                     f"'{CLUSTER_NAME}'")
        status = self.status(job)
        self.assertIn(f"claimed: {frame} by u on gone-node (process 1, Slurm task {first}_1)",
                      status)
        self.assertIn("; stale: its task has ended, the next run takes it again", status)
        self.assertIn(f"judged: claims of cluster '{CLUSTER_NAME}' by its scheduler (squeue)",
                      status)
        again = self.submit(job)
        self.cluster.wait_for_end(again)
        self.assertEqual(set(self.cluster.states(again).values()), {"COMPLETED"})
        self.assertEqual(frame_marks(job), all_done())
        self.assertEqual(pictures(os.path.dirname(job)), self.expected)
        self.assertEqual(rendered(os.path.dirname(job))[frame], 2)

    def test_a_claim_nobody_can_judge_goes_stale_only_after_the_timeout(self):
        job = self.make_demo("outside")
        # Two claims of computers outside the cluster: one older than the
        # claim timeout (30 minutes), one just made.
        self.write_claim(job, 3, f"computer : 'old-pc' user : 'u' process : 1 since 1 claimed : "
                                 f"{claimed(40)}")
        self.write_claim(job, 7, f"computer : 'live-pc' user : 'v' process : 1 since 1 claimed : "
                                 f"{claimed(1)}")
        status = self.status(job)
        self.assertIn("claimed: 3 by u on old-pc (process 1) since ", status)
        self.assertIn("; stale: not renewed for too long, the next run takes it again", status)
        self.assertRegex(status, r"claimed: 7 by v on live-pc \(process 1\) since [^;]*\n")
        array = self.submit(job, str(TASKS))
        self.cluster.wait_for_end(array)
        marks = frame_marks(job)
        self.assertEqual(marks[2], "d3")
        self.assertEqual(marks[6], "w7")
        self.assertEqual([m for i, m in enumerate(marks) if i != 6],
                         [m for i, m in enumerate(all_done()) if i != 6])
        # The array leaves a frame claimed: its last task says so and ends
        # non-zero, so that nothing waiting on the array's success runs.
        states = self.cluster.states(array)
        self.assertIn("FAILED", states.values(), states)
        told = [t for t in states if "is not finished: frame 7 is claimed by v on live-pc"
                in self.task_output(job, t)]
        self.assertTrue(told, states)
        self.assertTrue(all(self.cluster.exit_code(t) == 1 for t in told))
        self.assertIn(f"{FRAMES} frames, {FRAMES - 1} done, 1 claimed, 0 free", self.status(job))


class LostNode(Farm):
    def test_a_lost_nodes_tasks_run_again_and_finish_every_frame_once(self):
        job = self.make_demo("lost-node")
        array = self.submit(job, str(TASKS))
        lost = NODES[1]

        def said_there():
            """The tasks on the node that said they rendered a frame."""
            on = [t for t, node in self.cluster.nodes_of(array).items() if node == lost]
            return [t for t in on if re.search(r"frame \d+ rendered", self.task_output(job, t))]

        def claims_there():
            return re.findall(rf"^w(\d+)\tcomputer : '{lost}' ", "\n".join(job_lines(job)), re.M)
        # The node is lost once it has rendered a frame and holds a claim.
        wait_until(lambda: said_there() and claims_there(), RUN_BOUND, f"{lost} to render")
        told = said_there()
        said = {t: self.task_output(job, t) for t in told}
        self.cluster.kill_node(lost)
        held = claims_there()
        self.cluster.wait_for_end(array)
        states = self.cluster.states(array)
        self.assertEqual(set(states.values()), {"COMPLETED"}, (held, states, self.cluster.logs()))
        self.assertEqual(len(states), TASKS)
        # Every frame rendered once in the same array, the frames the lost
        # node had claimed too; the logs of its tasks kept what they said
        # before it was lost.
        self.check_done(job, lost=lost)
        for task, text in said.items():
            self.assertTrue(self.task_output(job, task).startswith(text), task)
        self.assertIn(f"{FRAMES} frames, {FRAMES} done, 0 claimed, 0 free", self.status(job))


class Damaged(Farm):
    def test_a_job_file_cut_short_is_refused_and_never_rewritten(self):
        job = self.make_demo("damaged")
        lines = job_lines(job)
        self.assertTrue(lines[1].startswith(";frames "), lines)
        # What a broken copy leaves: the file cut after a frame line, and
        # another cut inside one.
        for cut in ("\n".join(lines[:-3]) + "\n", "\n".join(lines[:-1]) + "\n" + lines[-1][:1]):
            with open(job, "w") as f:
                f.write(cut)
            r = self.cluster.run([os.path.join(SCRIPTS, "slurm-render.sh"), job], check=False)
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn("has a syntax error in line", r.stderr)
            # A task given it all the same refuses it.
            task = self.cluster.run(["sbatch", "--parsable", "--output=" + job + ".out",
                                     os.path.join(SCRIPTS, "slurm-task.sh"), MORVANE, job])
            task_id = task.stdout.strip().split(";")[0]
            self.cluster.wait_for_end(task_id)
            self.assertEqual(self.cluster.exit_code(task_id), 2)
            with open(job + ".out", errors="replace") as f:
                self.assertRegex(f.read(), r"has a syntax error in line \d+: ")
            with open(job) as f:
                self.assertEqual(f.read(), cut)


class Skewed(Farm):
    def test_a_computer_with_a_skewed_clock_renders_no_frame_twice(self):
        job = self.make_demo("skewed")
        folder = os.path.dirname(job)
        # A claim that nobody can judge is stale after one minute; the
        # computer outside the cluster runs ten minutes behind.
        registry = os.path.join(self.scratch, "registry-skewed")
        with open(registry, "w") as f:
            f.write("; Morvane registry\n\n[HKEY_CURRENT_USER\\software\\Velmark\\Morvane 4\\Job]\n"
                    "\"ClaimTimeoutMinutes\"=dword:00000001\n")
        env = dict(self.cluster.env, MRV_REGISTRY_FILE=registry)
        outside_env = {k: v for k, v in env.items() if not k.startswith("SLURM_") or
                       k == "SLURM_CONF"}
        outside_env["MRV_TEST_CLOCK_SKEW"] = str(-600)
        out = os.path.join(folder, "outside.log")
        with open(out, "w") as log:
            outside = subprocess.Popen(as_computer("mrv-outside", [MORVANE, "-job", job]),
                                       env=outside_env, stdout=log, stderr=subprocess.STDOUT)
            # The array starts once the computer outside holds a claim, so
            # that the two render beside each other however fast the frames.
            wait_until(lambda: "\tcomputer : 'mrv-outside' " in "\n".join(job_lines(job)) or
                       outside.poll() is not None, RUN_BOUND, "a claim of the computer outside")
            array = self.submit(job, "2", env=env)
            self.cluster.wait_for_end(array)
            self.assertEqual(outside.wait(RUN_BOUND), 0)
        with open(out, errors="replace") as f:
            said = f.read()
        self.check_done(job, out)
        # A task that ended while the computer outside still rendered a frame
        # says the job was not finished then, and ends non-zero.
        for task, state in self.cluster.states(array).items():
            if state != "COMPLETED":
                self.assertEqual(state, "FAILED")
                self.assertRegex(self.task_output(job, task),
                                 r"is not finished: frame \d+ is claimed by \S+ on mrv-outside ")
        # The computer outside rendered its share, none of it taken away.
        self.assertIn("morvane: mrv-outside: Job ", said)
        self.assertRegex(said, r"frame \d+ rendered")
        self.assertNotIn("left as it stands", said)


if __name__ == "__main__":
    argv = sys.argv[:1] + ([SUITE] if SUITE else [])
    unittest.main(argv=argv, verbosity=2)
