#!/usr/bin/env python3
"""Phones left open on a report: each polls one page with its entity tag at a fixed interval
over a kept-alive connection from one of several loopback source addresses, as the report pages'
script does. Prints the answers counted by status, the bytes received, how often a kept-alive
connection had been closed by the station (asked again on a new one) and the requests that got
no answer at all (errors).

Usage: phones_poll.py <port> <path> <phones> <interval-seconds> <duration-seconds> <first-source>
       <source-count>
"""
import asyncio
import random
import sys
import time


async def read_answer(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1])
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    body = await reader.readexactly(length) if length else b""
    return status, headers, len(head) + len(body)


async def ask(port, path, source, tag, connection):
    """One request on the kept-alive connection (a new one when there is none); returns the
    answer and the connection to use next, None when the station closed it."""
    reader, writer = connection or await asyncio.open_connection("127.0.0.1", port,
                                                                 local_addr=(source, 0))
    request = f"GET /{path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept-Encoding: gzip\r\n"
    if tag:
        request += f"If-None-Match: {tag}\r\n"
    writer.write((request + "\r\n").encode())
    await writer.drain()
    status, headers, size = await read_answer(reader)
    if headers.get("connection", "").lower() == "close":
        writer.close()
        return status, headers, size, None
    return status, headers, size, (reader, writer)


async def phone(port, path, source, interval, deadline, counts):
    tag = None
    connection = None
    await asyncio.sleep(random.uniform(0, interval))  # phones did not open the page together
    while time.monotonic() < deadline:
        started = time.monotonic()
        # A kept-alive connection the station closed in the meantime (it closes idle ones when
        # all its slots are taken) is asked again at once on a new one, as a browser does.
        for attempt in ("kept", "new") if connection else ("new",):
            try:
                status, headers, size, connection = await ask(port, path, source, tag, connection)
                counts[status] = counts.get(status, 0) + 1
                counts["bytes"] = counts.get("bytes", 0) + size
                if "etag" in headers:
                    tag = headers["etag"]
                break
            except (OSError, asyncio.IncompleteReadError, ValueError):
                if connection is not None:
                    connection[1].close()
                connection = None
                counts["closed" if attempt == "kept" else "errors"] = \
                    counts.get("closed" if attempt == "kept" else "errors", 0) + 1
        await asyncio.sleep(max(0.0, interval - (time.monotonic() - started)))
    if connection is not None:
        connection[1].close()


async def main():
    port, path = int(sys.argv[1]), sys.argv[2]
    phones, interval, duration = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
    first, sources = int(sys.argv[6]), int(sys.argv[7])
    deadline = time.monotonic() + duration
    counts = {}
    await asyncio.gather(*(phone(port, path, f"127.0.0.{first + i % sources}", interval, deadline,
                                 counts) for i in range(phones)))
    print(" ".join(f"{key}={value}" for key, value in sorted(counts.items(), key=str)))


asyncio.run(main())
