#!/usr/bin/env python3
"""A scripted Art-Net node with RDM responders behind its ports, for tests.

Written apart from the program: it shares no packer or parser with it and uses
only Python's standard library. It runs inside the test's own network
namespace and binds one socket per node address on 127.0.0.x:6454 (answering
from there) and one on 127.255.255.255:6454 for broadcasts; never 0.0.0.0:6454,
which would take the program's unicast.

It answers ArtPoll with a scripted ArtPollReply, ArtTodRequest and ArtTodControl
with ArtTodData per matching port (crafted ones on demand) and ArtRdm to its
responders from a script per responder. Every request is checked and logged
with its arrival time (one JSON object per line; "t" when handled, "rx" as the kernel stamped
it on arrival, in seconds of the wall clock); everything received and sent
goes to a pcap file.

Usage: fake_artnet_node.py --config CONFIG.json [--log LOG.jsonl] [--pcap FILE]
                           [--seconds N]
It prints "READY" on standard output once its sockets are bound and stops when
its standard input closes, on SIGTERM, or after N seconds (default 120).

Configuration (JSON):
{
  "controller_uid": "7ff7fe000001",          # expected source UID of requests
  "nodes": [{
    "address": "127.0.0.2",
    "net": 0, "subnet": 0, "oem": 0x2b0c, "short_name": "...", "mac": "02..",
    "bind_index": 1,                         # or "replies": [{...overrides}, ...]
    "answer_delay_ms": 0,                    # every ArtRdm answer leaves this much later
    "ports": [{
      "port": 1, "universe": 3,              # low nibble of SwOut; port id = "port"
      "output": true,
      "tod": {"uid_count_extra": 0, "extra_uids": ["000000000000"], "silent": false},
      "responders": [RESPONDER, ...]
    }],
    "generate": {"responders": N, "ports": P, "first_uid": "7ff700000100",
                 "profile": "full",            # "full": sub-devices, sensors, slots, dimmer,
                                               # an endpoint naming the responder itself
                 "software": 2,                # software version id of every generated responder
                                               # (a model of its own for each node, if wished)
                 "script": {...}}              # the script of every generated responder
  }]
}
RESPONDER:
{
  "uid": "7ff700000001", "model": 0x2b, "software": 6, "footprint": 12,
  "personalities": 3, "start": 1, "sub_devices": 0,
  "sensors": 0,                               # DEVICE_INFO sensor count
  "params": {"0x0082": "4c6162656c"},        # GET answers (hex), SET stores here; keys may
                                             # name a sub-device and the request data:
                                             # "0x0200/1:00" (sensor 0 of sub-device 1)
  "supported": [0x0082, ...],                # SUPPORTED_PARAMETERS answer
  "status": [[sub, type, id, d1, d2], ...],  # STATUS_MESSAGES answer
  "sub_info": {"1": {"model": .., ...}},     # DEVICE_INFO fields of a sub-device
Sub-devices above "sub_devices" answer every request with NACK 0x0009.
  "message_count": 0,                        # message count in every answer
  "script": {"0x0060": ACTION, "0x00f0/1": ACTION, "set:0x00f0": ACTION, "*": ACTION}
}
ACTION: {"nack": reason} | {"timer": tenths, "ack": hex} | {"overflow": [hex, ...]}
      | {"overflow_endless": hex} | {"silence": true} | {"ack": hex}
      | {"malformed": "checksum"|"substart"|"cc"|"pdl"|"truncated"|"tn"|"dest"|"pdl_rule"}
Actions are looked up as "set:PID/SUB", "set:PID", "PID/SUB", "PID", then "*"
("set:" only for SET requests). "ack" gives the data of the ACK to a GET or a SET (a SET
is acknowledged with empty data without it). "silence_from": n, beside any action, leaves
the n-th request of that command class and PID (counted per responder from 1, over all
sub-devices) and every later one unanswered; the earlier ones take the rest of the action.
"""

import argparse
import heapq
import json
import os
import select
import signal
import socket
import stat
import struct
import sys
import time

ARTNET_PORT = 6454
ID = b"Art-Net\x00"
OP_POLL, OP_POLL_REPLY = 0x2000, 0x2100
OP_TOD_REQUEST, OP_TOD_DATA, OP_TOD_CONTROL = 0x8000, 0x8100, 0x8200
OP_RDM = 0x8300
BROADCAST_ADDRESS = "127.255.255.255"
# Python names no constant for it; Linux numbers it 35.
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35 if sys.platform.startswith("linux") else None)

GET, GET_RESPONSE, SET, SET_RESPONSE = 0x20, 0x21, 0x30, 0x31
ACK, ACK_TIMER, NACK_REASON, ACK_OVERFLOW = 0, 1, 2, 3
NACK_UNKNOWN_PID = 0x0000
NACK_SUB_DEVICE_OUT_OF_RANGE = 0x0009
PID_QUEUED_MESSAGE, PID_STATUS_MESSAGES = 0x0020, 0x0030
PID_SUPPORTED_PARAMETERS, PID_DEVICE_INFO = 0x0050, 0x0060
PID_DEVICE_LABEL, PID_DMX_PERSONALITY, PID_DMX_START_ADDRESS = 0x0082, 0x00E0, 0x00F0
PID_SLOT_INFO = 0x0120

# A parameter data length that breaks each PID's rule (DEVICE_INFO is 19 bytes,
# DMX_START_ADDRESS 2, a label at most 32, SUPPORTED_PARAMETERS an even count);
# any other PID gets one byte more than RDM allows.
BAD_PDL = {PID_DEVICE_INFO: 18, PID_DMX_START_ADDRESS: 3, PID_DEVICE_LABEL: 33,
           PID_SUPPORTED_PARAMETERS: 3, PID_DMX_PERSONALITY: 1, PID_SLOT_INFO: 4}


def uid_bytes(text):
    text = text.replace(":", "")
    data = bytes.fromhex(text)
    if len(data) != 6:
        raise ValueError("a UID has six bytes: %r" % text)
    return data


def rdm_checksum(message_with_start_code):
    return sum(message_with_start_code) & 0xFFFF


def art_header(opcode):
    return ID + struct.pack("<H", opcode)


class Pcap:
    """Ethernet/IPv4/UDP frames as they would cross the wire (checksums of IP only)."""

    def __init__(self, path):
        self.file = open(path, "wb") if path else None
        if self.file:
            self.file.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))

    def write(self, payload, source, destination):
        if not self.file:
            return
        ip_total = 20 + 8 + len(payload)
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, ip_total, 0, 0, 64, 17, 0,
                             socket.inet_aton(source[0]), socket.inet_aton(destination[0]))
        total = sum(struct.unpack("!10H", header))
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        header = header[:10] + struct.pack("!H", ~total & 0xFFFF) + header[12:]
        udp = struct.pack("!HHHH", source[1], destination[1], 8 + len(payload), 0)
        frame = b"\xff\xff\xff\xff\xff\xff\x02\x4b\x56\x00\x00\x02\x08\x00" + header + udp + payload
        now = time.time()
        self.file.write(struct.pack("<IIII", int(now), int((now % 1) * 1e6), len(frame), len(frame)))
        self.file.write(frame)
        self.file.flush()

    def close(self):
        if self.file:
            self.file.close()


class Responder:
    def __init__(self, spec, port):
        self.uid = uid_bytes(spec["uid"])
        self.port = port
        self.model = spec.get("model", 0x0001)
        self.software = spec.get("software", 1)
        self.footprint = spec.get("footprint", 12)
        self.personalities = spec.get("personalities", 1)
        self.start = spec.get("start", 1)
        self.sub_devices = spec.get("sub_devices", 0)
        self.message_count = spec.get("message_count", 0)
        self.sensors = spec.get("sensors", 0)
        self.sub_info = spec.get("sub_info", {})
        self.params = {}
        for key, value in spec.get("params", {}).items():
            self.params[self.param_key(key)] = bytes.fromhex(value)
        self.supported = spec.get("supported", [PID_DEVICE_LABEL, PID_DMX_PERSONALITY, PID_SLOT_INFO])
        self.status = spec.get("status", [])
        self.script = spec.get("script", {})
        self.queued = []  # answers waiting for GET QUEUED_MESSAGE: (pid, sub, cc, data)
        self.overflow_position = {}
        self.request_counts = {}  # (command class, pid) -> requests seen

    def action(self, cc, pid, sub):
        keys = []
        if cc == SET:
            keys += ["set:0x%04x/%d" % (pid, sub), "set:0x%04x" % pid]
        keys += ["0x%04x/%d" % (pid, sub), "0x%04x" % pid, "*"]
        for key in keys:
            for candidate in (key, key.upper().replace("0X", "0x")):
                if candidate in self.script:
                    return self.script[candidate]
        return None

    @staticmethod
    def param_key(key):
        """"0x0200/1:00" -> (0x0200, 1, "00"); sub-device and data are optional."""
        data = None
        if ":" in key:
            key, data = key.split(":", 1)
            data = data.lower()
        sub = None
        if "/" in key:
            key, sub = key.split("/", 1)
            sub = int(sub)
        return (int(key, 0), sub, data)

    def device_info(self, sub=0):
        # E1.20: protocol version, model, category, software version, footprint, personality,
        # personality count, start address, sub-device count, sensor count.
        info = dict(model=self.model, category=0x0101, software=self.software, footprint=self.footprint,
                    personality=1, personalities=self.personalities, start=self.start,
                    sub_devices=self.sub_devices if sub == 0 else 0, sensors=self.sensors)
        info.update(self.sub_info.get(str(sub), {}))
        return struct.pack("!HHHIHBBHHB", 0x0100, info["model"], info["category"], info["software"],
                           info["footprint"], info["personality"], info["personalities"], info["start"],
                           info["sub_devices"], info["sensors"])

    def answer_data(self, pid, sub, payload=b""):
        """The data of an ACK to a GET, or None for an unknown PID."""
        for key in ((pid, sub, payload.hex()), (pid, None, payload.hex()), (pid, sub, None), (pid, None, None)):
            if key in self.params:
                return self.params[key]
        if pid == PID_DEVICE_INFO:
            return self.device_info(sub)
        if pid == PID_SUPPORTED_PARAMETERS:
            return b"".join(struct.pack("!H", p) for p in self.supported)
        if pid == PID_STATUS_MESSAGES:
            return b"".join(struct.pack("!HBHHH", *entry) for entry in self.status)
        if pid == PID_DMX_START_ADDRESS:
            return struct.pack("!H", self.start)
        if pid == PID_DMX_PERSONALITY:
            return struct.pack("!BB", 1, self.personalities)
        return None


def full_profile(uid):
    """A generated responder that a full read keeps busy: two sub-devices, two sensors, four slots,
    dimmer parameters and one endpoint whose responder list names the responder itself."""
    text = lambda value: value.encode("latin-1").hex()
    return {
        "uid": uid, "model": 0x0101, "software": 2, "footprint": 4, "personalities": 2,
        "sub_devices": 2, "sensors": 2,
        "sub_info": {"1": {"footprint": 1, "sensors": 0}, "2": {"footprint": 1, "sensors": 0}},
        "supported": [0x0082, 0x00E0, 0x00E1, 0x0120, 0x0121, 0x0122, 0x0200, 0x0201, 0x0340, 0x0341,
                      0x0342, 0x0343, 0x0344] + list(range(0x0900, 0x090D)),
        "params": {
            "0x0082": text("Generated"),
            "0x00e1": "010004" + text("Four"),
            "0x0120": "0000000001" "0001000001" "0002000001" "0003010001",
            "0x0121": "0000" + text("Dimmer"),
            "0x0122": "0000ff000100",
            "0x0200:00": "00000100" "0000" "0064" "0000" "0032" "00" + text("Temp"),
            "0x0200:01": "01010400" "0000" "00fa" "00c8" "00f0" "00" + text("Supply"),
            "0x0201:00": "00" "0019" "0010" "0030" "0000",
            "0x0201:01": "01" "00e6" "00e0" "00ea" "0000",
            "0x0340": "0000" "0100" "0000" "ffff" "02" "10" "01",
            "0x0341": "0010002001",
            "0x0342": "fff0",
            "0x0343": "0102",
            "0x0344": "01" + text("Linear"),
            "0x0900": "00000001" "0001" "01",
            "0x0901": "00000001",
            "0x0902": "000100", "0x0903": "00010003", "0x0904": "000102", "0x0905": "0001" + text("Out"),
            "0x0906": "000100", "0x0907": "0001000102", "0x0908": "000100", "0x0909": "00010101",
            "0x090a": "01" + text("Standard"), "0x090c": "000100000001",
            "0x090b": "000100000001" + uid,
        },
    }


class Node:
    def __init__(self, spec, controller_uid):
        self.address = spec["address"]
        self.net = spec.get("net", 0)
        self.subnet = spec.get("subnet", 0)
        self.oem = spec.get("oem", 0x2B0C)
        self.short_name = spec.get("short_name", "Fake node")
        self.mac = bytes.fromhex(spec.get("mac", "024b56%06x" % (hash(self.address) & 0xFFFFFF)).replace(":", ""))
        self.replies = spec.get("replies", [{"bind_index": spec.get("bind_index", 1)}])
        self.answer_delay = spec.get("answer_delay_ms", 0) / 1000.0
        self.ports = []
        for port_spec in spec.get("ports", []):
            port = dict(port_spec)
            port["responders"] = []
            self.ports.append(port)
            for responder_spec in port_spec.get("responders", []):
                port["responders"].append(Responder(responder_spec, port))
        generate = spec.get("generate")
        if generate:
            count, port_count = generate["responders"], generate.get("ports", 1)
            first = int(generate.get("first_uid", "7ff700000100"), 16)
            while len(self.ports) < port_count:
                self.ports.append({"port": len(self.ports) + 1, "universe": len(self.ports), "responders": []})
            full = generate.get("profile") == "full"
            for i in range(count):
                port = self.ports[i % port_count]
                uid = "%012x" % (first + i)
                spec = full_profile(uid) if full else {"uid": uid}
                if "software" in generate:
                    spec["software"] = generate["software"]
                if "script" in generate:
                    spec["script"] = generate["script"]
                port["responders"].append(Responder(spec, port))
        self.controller_uid = controller_uid
        self.socket = None

    def port_address(self, port):
        return (self.net << 8) | (self.subnet << 4) | (port["universe"] & 0x0F)

    def poll_reply(self, overrides):
        bind_index = overrides.get("bind_index", 1)
        ports = overrides.get("ports", self.ports[(bind_index - 1) * 4:(bind_index - 1) * 4 + 4])
        reply = bytearray(239)
        reply[0:10] = art_header(OP_POLL_REPLY)
        reply[10:14] = socket.inet_aton(self.address)
        reply[14:16] = struct.pack("<H", ARTNET_PORT)
        reply[16:18] = b"\x00\x01"
        reply[18] = overrides.get("net", self.net)
        reply[19] = overrides.get("subnet", self.subnet)
        reply[20:22] = struct.pack("!H", overrides.get("oem", self.oem))
        reply[24:26] = struct.pack("<H", 0x7FF7)
        name = overrides.get("short_name", self.short_name).encode("latin-1")[:17]
        reply[26:26 + len(name)] = name
        reply[44:44 + len(name)] = name
        reply[172:174] = struct.pack("!H", overrides.get("num_ports", len(ports)))
        for i, port in enumerate(ports[:4]):
            reply[174 + i] = port.get("types", 0x80 if port.get("output", True) else 0x40)
            reply[190 + i] = port.get("universe", 0) & 0x0F
        reply[200] = overrides.get("style", 0)
        reply[201:207] = self.mac
        reply[207:211] = socket.inet_aton(self.address)
        reply[211] = bind_index
        reply[212] = 0x08
        return bytes(reply)


class FakeNode:
    def __init__(self, config, log_path, pcap_path):
        self.controller_uid = uid_bytes(config["controller_uid"]) if "controller_uid" in config else None
        self.nodes = [Node(spec, self.controller_uid) for spec in config.get("nodes", [])]
        self.log = open(log_path, "w") if log_path else None
        self.pcap = Pcap(pcap_path)
        self.transactions = {}  # (node address, port-address, port id) -> last number
        self.started = time.monotonic()
        self.broadcast_socket = None
        self.delayed = []  # heap of (due, sequence, node, payload, destination, log entry)
        self.delayed_sequence = 0
        self.arrival = None  # kernel receive time of the datagram being handled, seconds

    # ---- sockets ----

    def bind(self):
        for node in self.nodes:
            node.socket = self.open_socket(node.address)
        self.broadcast_socket = self.open_socket(BROADCAST_ADDRESS)

    @staticmethod
    def open_socket(address):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        if SO_TIMESTAMPNS is not None:
            # The kernel stamps each datagram as it arrives: gaps measured with these do not
            # depend on when this process gets to read them.
            sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        sock.bind((address, ARTNET_PORT))
        return sock

    def send(self, node, payload, destination):
        node.socket.sendto(payload, destination)
        self.pcap.write(payload, (node.address, ARTNET_PORT), destination)

    def write_log(self, entry):
        if self.log:
            entry["t"] = round(time.monotonic() - self.started, 6)
            self.log.write(json.dumps(entry) + "\n")
            self.log.flush()

    # ---- dispatch ----

    def handle(self, data, sender, receiver_address, node):
        self.pcap.write(data, sender, (receiver_address, ARTNET_PORT))
        if len(data) < 12 or data[0:8] != ID:
            self.write_log({"kind": "unknown", "from": sender[0], "size": len(data)})
            return
        opcode = struct.unpack("<H", data[8:10])[0]
        targets = [node] if node else self.nodes
        if opcode == OP_POLL:
            for target in targets:
                for overrides in target.replies:
                    self.send(target, target.poll_reply(overrides), sender)
            self.write_log({"kind": "poll", "from": sender[0], "to": receiver_address})
        elif opcode == OP_TOD_REQUEST:
            if len(data) < 24:
                self.write_log({"kind": "tod_request", "error": "short", "size": len(data)})
                return
            net, count = data[21], min(data[23], 32)
            addresses = list(data[24:24 + count])
            self.write_log({"kind": "tod_request", "to": receiver_address, "net": net, "addresses": addresses})
            for target in targets:
                for port in target.ports:
                    pa = target.port_address(port)
                    if pa >> 8 == net and (pa & 0xFF) in addresses:
                        self.send_tod(target, port, sender)
        elif opcode == OP_TOD_CONTROL:
            if len(data) < 24:
                return
            net, command, address = data[21], data[22], data[23]
            self.write_log({"kind": "tod_control", "to": receiver_address, "net": net,
                            "command": command, "address": address})
            for target in targets:
                for port in target.ports:
                    pa = target.port_address(port)
                    if pa >> 8 == net and pa & 0xFF == address:
                        self.send_tod(target, port, sender)
        elif opcode == OP_RDM:
            for target in targets:
                self.handle_rdm(target, data, sender, receiver_address)
        else:
            self.write_log({"kind": "opcode", "opcode": opcode, "from": sender[0]})

    def send_tod(self, node, port, destination):
        tod = port.get("tod", {})
        if tod.get("silent"):
            return
        uids = [r.uid for r in port["responders"]] + [uid_bytes(u) for u in tod.get("extra_uids", [])]
        blocks = [uids[i:i + 200] for i in range(0, len(uids), 200)] or [[]]
        pa = node.port_address(port)
        for block_number, block in enumerate(blocks):
            packet = bytearray(art_header(OP_TOD_DATA) + b"\x00\x0e")
            packet += bytes([1, port["port"]]) + bytes(6) + bytes([1, pa >> 8, 0, pa & 0xFF])
            packet += struct.pack("!HBB", len(uids), block_number,
                                  min(255, len(block) + tod.get("uid_count_extra", 0)))
            packet += b"".join(block)
            self.send(node, bytes(packet), destination)

    # ---- RDM ----

    def handle_rdm(self, node, data, sender, receiver_address):
        entry = {"kind": "rdm", "node": node.address, "to": receiver_address, "size": len(data), "errors": []}
        if self.arrival is not None:
            entry["rx"] = self.arrival
        errors = entry["errors"]
        if len(data) < 24 + 25:  # a message without data and its checksum
            errors.append("short")
            self.write_log(entry)
            return
        message = data[24:]
        length = message[1]
        entry.update({"net": data[21], "address": data[23], "length": length})
        if message[0] != 0x01:
            errors.append("substart")
        if length < 24 or len(message) < length + 1:
            errors.append("length")
            self.write_log(entry)
            return
        pdl = message[22]
        if length != 24 + pdl:
            errors.append("pdl")
        body = b"\xcc" + message[:length - 1]
        checksum = struct.unpack("!H", message[length - 1:length + 1])[0]
        if rdm_checksum(body) != checksum:
            errors.append("checksum")
        destination, source = message[2:8], message[8:14]
        tn, port_id, message_count = message[14], message[15], message[16]
        sub, cc, pid = struct.unpack("!HBH", message[17:22])
        payload = message[23:23 + pdl]
        entry.update({"dest": destination.hex(), "src": source.hex(), "tn": tn, "port": port_id,
                      "sub": sub, "cc": cc, "pid": pid, "pdl": pdl, "data": payload.hex()})
        if self.controller_uid is not None and source != self.controller_uid:
            errors.append("source")
        if cc not in (GET, SET):
            errors.append("command_class")
        if message_count != 0:
            errors.append("message_count")
        key = "%s/%d/%d" % (node.address, (data[21] << 8) | data[23], port_id)
        if key in self.transactions and tn != (self.transactions[key] + 1) % 256:
            errors.append("transaction")
            entry["expected_tn"] = (self.transactions[key] + 1) % 256
        elif key not in self.transactions and tn != 0:
            errors.append("transaction")
            entry["expected_tn"] = 0
        self.transactions[key] = tn
        port = next((p for p in node.ports
                     if p["port"] == port_id and node.port_address(p) == (data[21] << 8) | data[23]), None)
        broadcast = destination[2:] == b"\xff\xff\xff\xff"
        responders = []
        if port is not None:
            responders = [r for r in port["responders"]
                          if r.uid == destination or (broadcast and destination[:2] in (b"\xff\xff", r.uid[:2]))]
        if destination == bytes(6):
            entry["unaddressed"] = True
        elif not responders and not broadcast:
            errors.append("no_responder")
        entry["answered"] = False
        self.write_log(entry)
        if "checksum" in errors or "length" in errors or cc not in (GET, SET):
            return
        if broadcast:
            for responder in responders:
                self.apply_set(responder, cc, pid, payload)
            return  # broadcast requests are never answered
        for responder in responders:
            self.answer(node, responder, message, tn, sub, cc, pid, payload, sender)

    @staticmethod
    def apply_set(responder, cc, pid, payload):
        if cc == SET:
            if pid == PID_DMX_START_ADDRESS and len(payload) == 2:
                responder.start = struct.unpack("!H", payload)[0]
            else:
                responder.params[(pid, None, None)] = bytes(payload)

    def answer(self, node, responder, request, tn, sub, cc, pid, payload, sender):
        action = responder.action(cc, pid, sub) or {}
        response_cc = cc + 1
        count = responder.request_counts.get((cc, pid), 0) + 1
        responder.request_counts[(cc, pid)] = count
        if action.get("silence"):
            return
        if "silence_from" in action and count >= action["silence_from"]:
            return
        scripted = any(key != "silence_from" for key in action)
        if sub > responder.sub_devices and sub != 0xFFFF and not scripted:
            self.reply(node, responder, tn, NACK_REASON, sub, response_cc, pid,
                       struct.pack("!H", NACK_SUB_DEVICE_OUT_OF_RANGE), sender, action)
            return
        if "nack" in action:
            self.reply(node, responder, tn, NACK_REASON, sub, response_cc, pid,
                       struct.pack("!H", action["nack"]), sender, action)
            return
        if "timer" in action:
            data = bytes.fromhex(action.get("ack", "")) if cc == GET else b""
            if cc == SET:
                self.apply_set(responder, cc, pid, payload)
            responder.queued.append((pid, sub, response_cc, data))
            self.reply(node, responder, tn, ACK_TIMER, sub, response_cc, pid,
                       struct.pack("!H", action["timer"]), sender, action)
            return
        if "overflow_endless" in action:
            self.reply(node, responder, tn, ACK_OVERFLOW, sub, response_cc, pid,
                       bytes.fromhex(action["overflow_endless"]), sender, action)
            return
        if "overflow" in action:
            parts = action["overflow"]
            position = responder.overflow_position.get((pid, sub), 0)
            last = position >= len(parts) - 1
            responder.overflow_position[(pid, sub)] = 0 if last else position + 1
            self.reply(node, responder, tn, ACK if last else ACK_OVERFLOW, sub, response_cc, pid,
                       bytes.fromhex(parts[min(position, len(parts) - 1)]), sender, action)
            return
        if cc == SET:
            self.apply_set(responder, cc, pid, payload)
            data = bytes.fromhex(action.get("ack", ""))
            self.reply(node, responder, tn, ACK, sub, response_cc, pid, data, sender, action)
            return
        if pid == PID_QUEUED_MESSAGE:
            if responder.queued:
                queued_pid, queued_sub, queued_cc, data = responder.queued.pop(0)
                self.reply(node, responder, tn, ACK, queued_sub, queued_cc, queued_pid, data, sender, action)
            else:
                self.reply(node, responder, tn, ACK, sub, GET_RESPONSE, PID_STATUS_MESSAGES, b"", sender, action)
            return
        data = bytes.fromhex(action["ack"]) if "ack" in action else responder.answer_data(pid, sub, payload)
        if data is None:
            self.reply(node, responder, tn, NACK_REASON, sub, response_cc, pid,
                       struct.pack("!H", NACK_UNKNOWN_PID), sender, action)
        else:
            self.reply(node, responder, tn, ACK, sub, response_cc, pid, data, sender, action)

    def reply(self, node, responder, tn, response_type, sub, cc, pid, data, destination, action):
        malformed = action.get("malformed")
        if malformed == "pdl_rule":
            data = bytes(BAD_PDL.get(pid, 232) * b"\x00")
        data = data[:231] if malformed != "pdl_rule" else data
        controller = self.controller_uid or bytes(6)
        if malformed == "dest":
            controller = bytes.fromhex("123456789abc")
        count = max(responder.message_count, len(responder.queued))
        message = bytearray([0x01, 24 + len(data)]) + controller + responder.uid
        message += bytes([(tn + 1) % 256 if malformed == "tn" else tn, response_type, min(count, 255)])
        message += struct.pack("!HBH", sub, GET if malformed == "cc" else cc, pid)
        message += bytes([len(data) + 1 if malformed == "pdl" else len(data) & 0xFF]) + data
        if malformed == "substart":
            message[0] = 0x02
        checksum = rdm_checksum(b"\xcc" + bytes(message))
        if malformed == "checksum":
            checksum ^= 0x5A5A
        message += struct.pack("!H", checksum & 0xFFFF)
        pa = node.port_address(responder.port)
        packet = art_header(OP_RDM) + b"\x00\x0e" + bytes([1]) + bytes(8) + bytes([pa >> 8, 0, pa & 0xFF])
        packet += bytes(message)
        if malformed == "truncated":
            packet = packet[:24 + 12]
        entry = {"kind": "answer", "node": node.address, "uid": responder.uid.hex(), "tn": tn,
                 "type": response_type, "cc": cc, "pid": pid, "sub": sub, "pdl": len(data),
                 "malformed": malformed}
        if node.answer_delay > 0:
            # A node slower than the controller's pace: the answer leaves after later requests
            # have come in.
            self.delayed_sequence += 1
            heapq.heappush(self.delayed, (time.monotonic() + node.answer_delay, self.delayed_sequence,
                                          node, packet, destination, entry))
            return
        self.send(node, packet, destination)
        self.write_log(entry)

    def send_due_answers(self):
        now = time.monotonic()
        while self.delayed and self.delayed[0][0] <= now:
            _, _, node, packet, destination, entry = heapq.heappop(self.delayed)
            self.send(node, packet, destination)
            self.write_log(entry)

    # ---- main loop ----

    def run(self, seconds, watch_stdin):
        deadline = time.monotonic() + seconds
        sockets = {node.socket: node for node in self.nodes}
        sockets[self.broadcast_socket] = None
        watched = list(sockets)
        if watch_stdin:
            watched.append(sys.stdin)
        print("READY", flush=True)
        while time.monotonic() < deadline:
            wait = min(0.5, max(0.0, deadline - time.monotonic()))
            if self.delayed:
                wait = min(wait, max(0.0, self.delayed[0][0] - time.monotonic()))
            readable, _, _ = select.select(watched, [], [], wait)
            self.send_due_answers()
            for sock in readable:
                if sock is sys.stdin:
                    if not os.read(sys.stdin.fileno(), 4096):
                        return
                    continue
                data, ancillary, _, sender = sock.recvmsg(65535, socket.CMSG_SPACE(16))
                self.arrival = None
                for level, kind, value in ancillary:
                    if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                        seconds, nanoseconds = struct.unpack("qq", value[:16])
                        self.arrival = round(seconds + nanoseconds / 1e9, 9)
                node = sockets[sock]
                self.handle(data, sender, node.address if node else BROADCAST_ADDRESS, node)
            self.send_due_answers()

    def close(self):
        self.pcap.close()
        if self.log:
            self.log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True)
    parser.add_argument("--log")
    parser.add_argument("--pcap")
    parser.add_argument("--seconds", type=float, default=120.0)
    args = parser.parse_args()
    with open(args.config) as handle:
        config = json.load(handle)
    fake = FakeNode(config, args.log, args.pcap)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        fake.bind()
        # Only a pipe is watched: a test that holds the pipe stops the node by closing it.
        fake.run(args.seconds, stat.S_ISFIFO(os.fstat(sys.stdin.fileno()).st_mode))
    finally:
        fake.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
