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
              standard input) and never answers a notification
  otheruser   drops to the user "nobody" (when run as root), then connects
  cycles      <count> times: a pair, a part of an Attach Client, and a kill
Each mode writes "closed" when the server closed its connection within
the wait and "open" when it did not; "attached <code>" for silent.
"""
import encodings.idna  # noqa: F401 (loaded before a drop to another user)
import os
import socket
import struct
import sys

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
        # Reads nothing of what comes, answers nothing, until the server ends it.
        say("closed" if closed(reply) else "open")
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
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
