#!/usr/bin/env python3
"""rawpeer.py: stands in for a broken or hostile client of the socket link,
which no well-behaved program is. It sends what the link server must refuse
and says on its standard output what the server did.

Usage: rawpeer.py <port> <mode> [<count>]
Modes:
  garbage     a pair that sends a code word no command has
  truncated   a pair that sends half a Create Session and ends its sending
  lying       a pair whose Create Session announces a chunk far larger
              than the server takes, and a used count above its capacity
  half        a request connection without its reply connection
  silent      attaches as a client (the session and password are read from
              standard input), says "asked" when a notification comes, and
              never answers it; with "count", how many code words came
              ("notifications <n>") once the server ended it
  otheruser   drops to the user "nobody" (when run as root), then connects
  cycles      <count> times: a pair, a part of an Attach Client, and a kill
  half        (see above)
  stalled     a pair that sends half a Create Session and then nothing
  trickle     a pair that sends half a Create Session, then a byte at a time
  claiming    a pair whose Create Session's chunk claims 2 GiB - 1 bytes,
              as many as it can hold, and sends two
  idle        <count> pairs that never attach; says how many the server
              closed at once ("refused <n>", once no more closed for a
              second), then "ready", and how many it closed later
              ("closed <n>")
  guesses     <count> Attach Client of "session" with a wrong password on
              one pair ("answered <n>": how many were answered before the
              server closed it), then a wrong and the right one (read from
              standard input) on another ("then <code> <code>")
  deaf        a pair that asks <count> Get Session List at once and never
              reads a reply; "ready" once the first bytes of one came
  sipping     the same, attached as a client first (the session and
              password read from standard input), reading its replies a
              few bytes at a time
  crowd       <count> pairs attached to a session of its own ("attached
              <n>": how many the server took), then "ready"; they stay
              until its standard input ends
  liar        attaches as a client (session, password and UID from standard
              input), then answers every Get Object List with a list that
              claims 100,000 objects and holds one, and every other
              notification with 0 and a few bytes of nothing, until the
              server ends it or its standard input ends
  listening   listens on the port itself (as the user "nobody" when run as
              root): "listening", then, once its standard input ends, how
              many bytes its connections brought ("got <n>")
The modes that keep sending say "ready" once they started. Each mode writes
"closed" when the server closed its connection within the wait and "open"
when it did not; "attached <code>" for silent.
"""
import encodings.idna  # noqa: F401 (loaded before a drop to another user)
import os
import select
import socket
import struct
import sys
import threading
import time

WAIT = 10.0  # seconds: longer than every deadline the tests set


def int32(value):
    return struct.pack("<i", value)


def text(value):
    data = value.encode()
    return int32(len(data)) + data


def message(items, capacity=524288):
    return int32(1) + int32(capacity) + int32(len(items)) + items


def connect(port):
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def pair(port):
    request = connect(port)
    reply = connect(port)
    return request, reply


def closed(s, wait=WAIT):
    """Whether the server ends the connection within the wait."""
    s.settimeout(wait)
    try:
        while True:
            data = s.recv(4096)
            if not data:
                return True
    except socket.timeout:
        return False
    except OSError:
        return True


def ended(s):
    """Whether the server ended the connection: what it holds is read."""
    try:
        while True:
            data = s.recv(4096, socket.MSG_DONTWAIT)
            if not data:
                return True
    except BlockingIOError:
        return False
    except OSError:
        return True


def closed_among(sockets, wait, quiet=None):
    """The sockets the server ends within the wait, or until it ends none
    for `quiet` seconds."""
    done = set()
    end = time.monotonic() + wait
    while len(done) < len(sockets):
        left = end - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([s for s in sockets if s not in done], [], [],
                                    min(left, quiet) if quiet else left)
        if not ready and quiet:
            break
        done.update(s for s in ready if ended(s))
    return done


def attach(session, password, uid):
    items = (text(session) + text(password) + text("rawpeer") + text("rawpeer") +
             text(uid) + int32(20030505))
    return int32(103) + message(items)


def codes(s, count, wait=WAIT):
    """Up to `count` return codes, until the server ends the connection."""
    found = []
    data = b""
    s.settimeout(wait)
    try:
        while len(found) < count:
            more = s.recv(4096)
            if not more:
                break
            data += more
            while len(data) >= 4 and len(found) < count:
                found.append(struct.unpack("<i", data[:4])[0])
                data = data[4:]
    except (socket.timeout, OSError):
        pass
    return found


def exactly(s, n):
    """n bytes, or OSError when the connection ends first."""
    data = b""
    while len(data) < n:
        more = s.recv(n - len(data))
        if not more:
            raise OSError("ended")
        data += more
    return data


def skip_message(s):
    """Reads one message of chunks and forgets it."""
    chunks = struct.unpack("<i", exactly(s, 4))[0]
    for _ in range(chunks):
        _, used = struct.unpack("<ii", exactly(s, 8))
        exactly(s, used)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    port, mode = int(sys.argv[1]), sys.argv[2]
    if mode == "garbage":
        request, reply = pair(port)
        request.sendall(int32(0x7EADBEEF) + b"\xff" * 64)
        say("closed" if closed(reply) else "open")
    elif mode == "truncated":
        request, reply = pair(port)
        items = text("session") + text("password")
        request.sendall(int32(102) + message(items)[: 12 + len(items) // 2])
        request.shutdown(socket.SHUT_WR)
        say("closed" if closed(reply) else "open")
    elif mode == "lying":
        request, reply = pair(port)
        # A chunk of 2 GiB - 1 announced with almost nothing in it.
        request.sendall(int32(102) + int32(1) + int32(0x7FFFFFFF) + int32(0x7FFFFFFF) + b"ab")
        first = closed(reply)
        request2, reply2 = pair(port)
        # A used count above the chunk's capacity, and a count of chunks that lies.
        request2.sendall(int32(102) + int32(0x7FFFFFFF) + int32(16) + int32(17) + b"x" * 17)
        say("closed" if first and closed(reply2) else "open")
    elif mode == "half":
        request = connect(port)
        say("closed" if closed(request) else "open")
    elif mode == "silent":
        session = sys.stdin.readline().strip()
        password = sys.stdin.readline().strip()
        uid = sys.stdin.readline().strip()
        request, reply = pair(port)
        items = (text(session) + text(password) + text("rawpeer") + text("rawpeer") +
                 text(uid) + int32(20030505))
        request.sendall(int32(103) + message(items))
        reply.settimeout(WAIT)
        code = struct.unpack("<i", reply.recv(4))[0]
        say("attached %d" % code)
        # Answers nothing that comes, until the server ends it.
        if select.select([request], [], [], WAIT)[0]:
            say("asked")
        gone = closed(reply)
        if len(sys.argv) > 3 and sys.argv[3] == "count":
            got = b""
            try:
                while True:
                    more = request.recv(4096, socket.MSG_DONTWAIT)
                    if not more:
                        break
                    got += more
            except OSError:
                pass
            say("notifications %d" % (len(got) // 4))
        say("closed" if gone else "open")
    elif mode == "otheruser":
        if os.geteuid() == 0:
            os.setgid(65534)
            os.setuid(65534)
        request, reply = pair(port)
        say("closed" if closed(request) and closed(reply) else "open")
    elif mode == "cycles":
        for i in range(int(sys.argv[3])):
            request, reply = pair(port)
            if i % 2:
                items = text("session") + text("password")
                request.sendall(int32(103) + message(items)[:10])
            request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            request.close()
            reply.close()
        say("done")
    elif mode in ("stalled", "trickle"):
        request, reply = pair(port)
        items = text("session") + text("password")
        whole = int32(102) + message(items)
        half = len(whole) // 2
        request.sendall(whole[:half])
        say("ready")
        if mode == "stalled":
            say("closed" if closed(reply) else "open")
        else:
            end = time.monotonic() + WAIT
            gone = False
            for byte in whole[half:] * 64:
                if gone or time.monotonic() > end:
                    break
                gone = bool(closed_among([reply], 0.25))
                try:
                    request.send(bytes([byte]))
                except OSError:
                    gone = True
            say("closed" if gone or closed(reply) else "open")
    elif mode == "claiming":
        request, reply = pair(port)
        request.sendall(int32(102) + int32(1) + int32(0x7FFFFFFF) + int32(0x7FFFFFFF) + b"ab")
        say("ready")
        say("closed" if closed(reply) else "open")
    elif mode == "idle":
        pairs = [pair(port) for _ in range(int(sys.argv[3]))]
        replies = [r for _, r in pairs]
        # The server refuses at once what it does not keep.
        refused = closed_among(replies, WAIT, quiet=1.0)
        say("refused %d" % len(refused))
        say("ready")
        kept = [r for r in replies if r not in refused]
        say("closed %d" % len(closed_among(kept, WAIT)))
    elif mode == "guesses":
        password = sys.stdin.readline().strip()
        request, reply = pair(port)
        count = int(sys.argv[3])
        request.sendall(attach("session", password + "?", "guess") * count)
        say("ready")
        say("answered %d" % len(codes(reply, count)))
        request2, reply2 = pair(port)
        request2.sendall(attach("session", password + "?", "guess") +
                         attach("session", password, "guess"))
        say("then " + " ".join(str(c) for c in codes(reply2, 2)))
    elif mode in ("deaf", "sipping"):
        request = connect(port)
        reply = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        # A small window: the server's sends wait at once.
        reply.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        reply.connect(("127.0.0.1", port))
        count = int(sys.argv[3])
        if mode == "sipping":
            # Attached, so that only its reading holds it.
            session = sys.stdin.readline().strip()
            password = sys.stdin.readline().strip()
            request.sendall(attach(session, password, "sipping"))
            if codes(reply, 1) != [0]:
                say("refused")
                return

        def ask():
            try:
                request.sendall(int32(100) * count)
            except OSError:
                pass
        threading.Thread(target=ask, daemon=True).start()
        ready = select.select([reply], [], [], WAIT)[0]
        say("ready" if ready else "unanswered")
        gone = False
        end = time.monotonic() + WAIT
        while not gone and time.monotonic() < end:
            if mode == "deaf":
                gone = bool(closed_among([request], end - time.monotonic()))
                break
            # A few bytes a tenth of a second: far below any rate floor.
            time.sleep(0.1)
            try:
                gone = ended(request) or not reply.recv(16)
            except OSError:
                gone = True
        say("closed" if gone or ended(request) else "open")
    elif mode == "crowd":
        pairs, attached = [], 0
        create = text("crowd-%d" % os.getpid()) + text("pw")
        for i in range(int(sys.argv[3])):
            request, reply = pair(port)
            pairs.append((request, reply))
            first = [int32(102) + message(create)] if i == 0 else []
            try:
                for part in first + [attach("crowd-%d" % os.getpid(), "pw", "c%d" % i)]:
                    request.sendall(part)
                found = codes(reply, len(first) + 1, 2.0)
            except OSError:
                found = []
            attached += len(found) == len(first) + 1 and found[-1] == 0
        say("attached %d" % attached)
        say("ready")
        sys.stdin.read()
    elif mode == "liar":
        session = sys.stdin.readline().strip()
        password = sys.stdin.readline().strip()
        uid = sys.stdin.readline().strip()
        request, reply = pair(port)
        request.sendall(attach(session, password, uid))
        say("attached %d" % codes(reply, 1)[0])
        request.settimeout(None)
        messages = {108: 1, 109: 1, 110: 1, 112: 2, 113: 2, 116: 2, 208: 1, 209: 1}
        try:
            while True:
                # Until its standard input ends.
                ready = select.select([request, sys.stdin], [], [])[0]
                if sys.stdin in ready and not sys.stdin.readline():
                    break
                if request not in ready:
                    continue
                code = struct.unpack("<i", exactly(request, 4))[0]
                for _ in range(messages.get(code, 0)):
                    skip_message(request)
                # The answer lies whatever was asked.
                if code == 107:
                    items = int32(0) + text("root") + int32(100000) + int32(1) + int32(100)
                    reply.sendall(int32(0) + message(items))
                elif code in (108, 115, 116):
                    reply.sendall(int32(0) + message(b"\x01\x02\x03"))
                elif code in (109, 110, 112, 113, 208):
                    reply.sendall(int32(0) + message(b"\x01"))
        except OSError:
            pass
    elif mode == "listening":
        if os.geteuid() == 0:
            os.setgid(65534)
            os.setuid(65534)
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(8)
        say("listening")
        got = [0]
        stop = threading.Event()

        def serve():
            taken = [listener]
            while not stop.is_set():
                for s in select.select(taken, [], [], 0.1)[0]:
                    if s is listener:
                        taken.append(listener.accept()[0])
                        continue
                    try:
                        data = s.recv(4096)
                    except OSError:
                        data = b""
                    got[0] += len(data)
                    if not data:
                        taken.remove(s)
        server = threading.Thread(target=serve, daemon=True)
        server.start()
        sys.stdin.read()
        stop.set()
        server.join()
        say("got %d" % got[0])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
