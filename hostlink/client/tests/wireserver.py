"""Plays the link server towards one link client, apart from the link
library: it builds its notifications byte by byte and reads the client's
answers by their framing. Writes the port it listens on into the file its
argument names, then waits for the client's call and answer connections.
Prints "ok" when every answer was as expected."""
import os
import socket
import struct
import sys

WAIT = 20.0


def exact(conn, n):
    data = b""
    while len(data) < n:
        more = conn.recv(n - len(data))
        if not more:
            raise SystemExit("the client closed early")
        data += more
    return data


def word(conn):
    return struct.unpack("<i", exact(conn, 4))[0]


def block(conn):
    """The chunk sizes and the used bytes of one block."""
    count = word(conn)
    sizes, body = [], b""
    for _ in range(count):
        capacity, used = word(conn), word(conn)
        if not 0 <= used <= capacity:
            raise SystemExit(f"a chunk of {used} bytes in {capacity}")
        sizes.append(capacity)
        body += exact(conn, used)
    return sizes, body


def text(s):
    raw = s.encode()
    return struct.pack("<i", len(raw)) + raw


def closed(conn):
    try:
        return conn.recv(1) == b""
    except ConnectionResetError:
        return True


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(2)
    listener.settimeout(WAIT)
    port_file = sys.argv[1]
    with open(port_file + ".new", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.replace(port_file + ".new", port_file)
    call, _ = listener.accept()
    answer, _ = listener.accept()
    for conn in (call, answer):
        conn.settimeout(WAIT)

    # Get Render Type: result 0, then a block of one 512 KiB chunk that
    # holds the int32 render type.
    call.sendall(struct.pack("<i", 115))
    if word(answer) != 0:
        raise SystemExit("Get Render Type was refused")
    sizes, body = block(answer)
    if sizes != [0x80000] or body != struct.pack("<i", 0):
        raise SystemExit(f"Get Render Type answered {sizes} {body!r}")

    # Get Object of "Light", its request in one 16 KiB chunk: names, the
    # child flag, the first and last frame.
    request = struct.pack("<i", 1) + text("Light") + b"\x00" + struct.pack("<ii", 1, 1)
    call.sendall(struct.pack("<iiii", 108, 1, 0x4000, len(request)) + request)
    if word(answer) != 0:
        raise SystemExit("Get Object was refused")
    sizes, body = block(answer)
    node = struct.pack("<iii", 1, 100, 0) + text("Light")
    if sizes[0] != 0x4000 or not body.startswith(node):
        raise SystemExit(f"Get Object answered {sizes} {body[:32]!r}")

    # A code no client knows: the client drops both connections.
    call.sendall(struct.pack("<i", 9999))
    if not (closed(call) and closed(answer)):
        raise SystemExit("the client kept its connections after an unknown code")
    print("ok")


if __name__ == "__main__":
    main()
