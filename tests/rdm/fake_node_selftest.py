#!/usr/bin/env python3
"""Checks the scripted fake Art-Net node on its own: poll replies, tables of
devices, RDM answers of every scripted kind and the request checks it logs.
Runs only inside the test namespace (exit 77: skipped elsewhere)."""

import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CONTROLLER = bytes.fromhex("7ff7fe000001")
R1 = "7ff700000001"
R2 = "7ff700000002"


def rdm_request(dest, tn, port, sub, cc, pid, data=b"", net=0x01, address=0x23, checksum_fix=0, source=CONTROLLER):
    message = bytes([0x01, 24 + len(data)]) + bytes.fromhex(dest) + source
    message += bytes([tn, port, 0]) + struct.pack("!HBHB", sub, cc, pid, len(data)) + data
    checksum = (sum(b"\xcc" + message) + checksum_fix) & 0xFFFF
    header = b"Art-Net\x00" + struct.pack("<H", 0x8300) + b"\x00\x0e\x01" + bytes(8) + bytes([net, 0, address])
    return header + message + struct.pack("!H", checksum)


class FakeNodeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.dir.name, "node.jsonl")
        cls.pcap = os.path.join(cls.dir.name, "node.pcap")
        config = {
            "controller_uid": CONTROLLER.hex(),
            "nodes": [
                {"address": "127.0.0.2", "net": 1, "subnet": 2, "short_name": "Node A",
                 "ports": [{"port": 2, "universe": 3, "responders": [
                     {"uid": R1, "model": 0x2B, "software": 5, "status": [[0, 2, 0x0001, 5, 6]],
                      "script": {"0x0082": {"nack": 5}, "0x0080": {"timer": 3, "ack": "4d6f64656c"},
                                 "0x00c0": {"overflow": ["0102", "0304"]}, "0x00d0": {"silence": True},
                                 "0x1000": {"malformed": "checksum"}, "0x00f0/1": {"malformed": "pdl_rule"},
                                 "0x0081": {"malformed": "tn"}, "0x00c2": {"malformed": "dest"},
                                 "0x00d1": {"malformed": "truncated"}, "0x00d2": {"overflow_endless": "aa"},
                                 "set:0xdffe": {"ack": "01f4"}, "set:0xdffd": {"silence_from": 3},
                                 "0xdff7": {"ack": "0003", "silence_from": 2}}},
                     {"uid": R2}],
                     "tod": {"uid_count_extra": 3, "extra_uids": ["000000000000", "ffffffffffff"]}}]},
                {"address": "127.0.0.3", "net": 0, "answer_delay_ms": 300,
                 "generate": {"responders": 250, "ports": 2}},
            ],
        }
        path = os.path.join(cls.dir.name, "config.json")
        with open(path, "w") as handle:
            json.dump(config, handle)
        cls.node = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_artnet_node.py"), "--config", path,
                                     "--log", cls.log, "--pcap", cls.pcap, "--seconds", "60"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        assert cls.node.stdout.readline().strip() == b"READY"
        cls.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        cls.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        cls.sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        cls.sock.bind(("127.0.0.1", 6454))
        cls.sock.settimeout(2.0)

    @classmethod
    def tearDownClass(cls):
        cls.sock.close()
        cls.node.stdin.close()
        cls.node.wait(10)
        cls.dir.cleanup()

    def receive(self, count):
        datagrams = []
        for _ in range(count):
            datagrams.append(self.sock.recvfrom(2048))
        return datagrams

    def silent(self):
        self.sock.settimeout(0.3)
        try:
            self.assertRaises(socket.timeout, self.sock.recvfrom, 2048)
        finally:
            self.sock.settimeout(2.0)

    def rdm(self, request, node="127.0.0.2"):
        self.sock.sendto(request, (node, 6454))
        data, sender = self.sock.recvfrom(2048)
        self.assertEqual(sender, (node, 6454))
        return data

    def answer(self, request):
        data = self.rdm(request)
        message = data[24:]
        length = message[1]
        self.assertEqual(len(data), 24 + length + 1)
        checksum = struct.unpack("!H", message[length - 1:length + 1])[0]
        self.assertEqual(checksum, sum(b"\xcc" + message[:length - 1]) & 0xFFFF)
        self.assertEqual(message[2:8], CONTROLLER)
        return message

    def test_1_poll_and_tod(self):
        poll = b"Art-Net\x00" + struct.pack("<H", 0x2000) + b"\x00\x0e\x02\x00"
        self.sock.sendto(poll, ("127.255.255.255", 6454))
        replies = {sender[0]: data for data, sender in self.receive(2)}
        self.assertEqual(sorted(replies), ["127.0.0.2", "127.0.0.3"])
        a = replies["127.0.0.2"]
        self.assertEqual(len(a), 239)
        self.assertEqual((a[18], a[19], a[173], a[174], a[190]), (1, 2, 1, 0x80, 3))
        request = b"Art-Net\x00" + struct.pack("<H", 0x8000) + b"\x00\x0e" + bytes(9) + bytes([1, 0, 1, 0x23])
        self.sock.sendto(request, ("127.255.255.255", 6454))
        data, sender = self.sock.recvfrom(2048)
        self.assertEqual(sender[0], "127.0.0.2")
        self.assertEqual((data[13], data[21], data[23]), (2, 1, 0x23))
        self.assertEqual(struct.unpack("!H", data[24:26])[0], 4)
        self.assertEqual(data[27], 4 + 3)  # UidCount beyond the UIDs sent
        self.assertEqual(data[28:52].hex(), R1 + R2 + "000000000000" + "ffffffffffff")
        self.assertEqual(len(data), 52)
        control = b"Art-Net\x00" + struct.pack("<H", 0x8200) + b"\x00\x0e" + bytes(9) + bytes([0, 1, 0x00])
        self.sock.sendto(control, ("127.0.0.3", 6454))
        data, _ = self.sock.recvfrom(2048)  # 250 generated responders over two ports
        self.assertEqual((data[13], data[27], len(data)), (1, 125, 28 + 125 * 6))

    def test_2_answers(self):
        m = self.answer(rdm_request(R1, 0, 2, 0, 0x20, 0x0060))
        self.assertEqual((m[15], m[19], m[22], m[20:22]), (0, 0x21, 19, b"\x00\x60"))
        self.assertEqual(m[23 + 2:23 + 4], b"\x00\x2b")
        m = self.answer(rdm_request(R1, 1, 2, 0, 0x20, 0x0082))
        self.assertEqual((m[15], m[23:25]), (2, b"\x00\x05"))  # NACK reason 5
        m = self.answer(rdm_request(R1, 2, 2, 0, 0x20, 0x0080))
        self.assertEqual((m[15], m[16], m[23:25]), (1, 1, b"\x00\x03"))  # ACK_TIMER, one queued
        m = self.answer(rdm_request(R1, 3, 2, 0, 0x20, 0x0020, b"\x02"))
        self.assertEqual((m[15], m[20:22], m[23:28]), (0, b"\x00\x80", b"Model"))
        m = self.answer(rdm_request(R1, 4, 2, 0, 0x20, 0x0020, b"\x02"))
        self.assertEqual(m[20:22], b"\x00\x30")  # nothing queued: empty status messages
        m = self.answer(rdm_request(R1, 5, 2, 0, 0x20, 0x00C0))
        self.assertEqual((m[15], m[23:25]), (3, b"\x01\x02"))
        m = self.answer(rdm_request(R1, 6, 2, 0, 0x20, 0x00C0))
        self.assertEqual((m[15], m[23:25]), (0, b"\x03\x04"))
        m = self.answer(rdm_request(R1, 7, 2, 0, 0x20, 0x0030, b"\x02"))
        self.assertEqual(m[23:32], bytes.fromhex("000002000100050006"))
        m = self.answer(rdm_request(R1, 8, 2, 0, 0x30, 0x00F0, b"\x00\x2a"))
        self.assertEqual((m[15], m[19], m[22]), (0, 0x31, 0))
        m = self.answer(rdm_request(R1, 9, 2, 0, 0x20, 0x00F0))
        self.assertEqual(m[23:25], b"\x00\x2a")
        m = self.answer(rdm_request(R1, 10, 2, 0, 0x20, 0x4321))
        self.assertEqual((m[15], m[23:25]), (2, b"\x00\x00"))  # unknown PID
        for tn in (11, 12):
            m = self.answer(rdm_request(R1, tn, 2, 0, 0x20, 0x00D2))
            self.assertEqual(m[15], 3)  # endless ACK_OVERFLOW

    def test_3_silence_and_malformed(self):
        self.sock.sendto(rdm_request(R1, 13, 2, 0, 0x20, 0x00D0), ("127.0.0.2", 6454))
        self.silent()
        data = self.rdm(rdm_request(R1, 14, 2, 0, 0x20, 0x1000))
        length = data[25]
        self.assertNotEqual(struct.unpack("!H", data[23 + length:25 + length])[0],
                            sum(b"\xcc" + data[24:23 + length]) & 0xFFFF)
        data = self.rdm(rdm_request(R1, 15, 2, 1, 0x20, 0x00F0))
        self.assertEqual(data[24 + 22], 3)  # PDL outside the rule of DMX_START_ADDRESS
        data = self.rdm(rdm_request(R1, 16, 2, 0, 0x20, 0x0081))
        self.assertEqual(data[24 + 14], 17)  # wrong transaction number
        data = self.rdm(rdm_request(R1, 17, 2, 0, 0x20, 0x00C2))
        self.assertEqual(data[26:32].hex(), "123456789abc")  # foreign destination
        data = self.rdm(rdm_request(R1, 18, 2, 0, 0x20, 0x00D1))
        self.assertEqual(len(data), 36)  # truncated

    def test_4_request_checks(self):
        # Broadcast SET: no answer. Bad checksum, wrong source, a skipped transaction number: logged.
        self.sock.sendto(rdm_request("ffffffffffff", 19, 2, 0, 0x30, 0x1000, b"\x01"), ("127.0.0.2", 6454))
        self.silent()
        self.sock.sendto(rdm_request(R2, 21, 2, 0, 0x20, 0x0060, checksum_fix=1), ("127.0.0.2", 6454))
        self.silent()
        self.answer(rdm_request(R2, 22, 2, 0, 0x20, 0x0060, source=bytes.fromhex("010203040506")))
        with open(self.log) as handle:
            entries = [json.loads(line) for line in handle]
        rdm = [e for e in entries if e["kind"] == "rdm"]
        self.assertTrue(all(e["errors"] == [] for e in rdm[:-2]), rdm[:-2])
        self.assertEqual(rdm[-2]["errors"], ["checksum", "transaction"])
        self.assertEqual(rdm[-1]["errors"], ["source"])
        self.assertTrue(all("t" in e for e in entries))

    def test_5_set_data_and_silence_from(self):
        # A SET answered with scripted data; without a script a SET's ACK carries none.
        m = self.answer(rdm_request(R2, 23, 2, 0, 0x30, 0xDFFE, b"\x01\x00\x00\x01\x2c"))
        self.assertEqual((m[15], m[19], m[22]), (0, 0x31, 0))
        m = self.answer(rdm_request(R1, 24, 2, 0, 0x30, 0xDFFE, b"\x01\x00\x00\x01\x2c"))
        self.assertEqual((m[15], m[19], m[20:22], m[22], m[23:25]), (0, 0x31, b"\xdf\xfe", 2, b"\x01\xf4"))
        # Silence from the third SET of 0xDFFD on; the first two are acknowledged.
        for tn in (25, 26):
            m = self.answer(rdm_request(R1, tn, 2, 0, 0x30, 0xDFFD, b"\x01\x00\x00\x00\x00\xaa"))
            self.assertEqual((m[15], m[19], m[22]), (0, 0x31, 0))
        for tn in (27, 28):
            self.sock.sendto(rdm_request(R1, tn, 2, 0, 0x30, 0xDFFD, b"\x01\x00\x00\x00\x80\xbb"),
                             ("127.0.0.2", 6454))
            self.silent()
        # A GET of the same kind of script: the first answered with its data, the second not.
        m = self.answer(rdm_request(R1, 29, 2, 0, 0x20, 0xDFF7))
        self.assertEqual((m[19], m[23:25]), (0x21, b"\x00\x03"))
        self.sock.sendto(rdm_request(R1, 30, 2, 0, 0x20, 0xDFF7), ("127.0.0.2", 6454))
        self.silent()

    def test_6_late_answers(self):
        # Each answer leaves its delay after its request came, whatever came in between, in order.
        first = "7ff700000100"  # port 1, universe 0 of the generated node
        started = time.monotonic()
        for tn, pid in ((0, 0x0060), (1, 0x0082)):
            self.sock.sendto(rdm_request(first, tn, 1, 0, 0x20, pid, net=0, address=0), ("127.0.0.3", 6454))
        answers = []
        for _ in range(2):
            data, sender = self.sock.recvfrom(2048)
            answers.append((time.monotonic() - started, data[24 + 14], data[24 + 20:24 + 22]))
            self.assertEqual(sender, ("127.0.0.3", 6454))
        self.assertEqual([(tn, pid) for _, tn, pid in answers], [(0, b"\x00\x60"), (1, b"\x00\x82")])
        self.assertGreaterEqual(answers[0][0], 0.29)

    def test_7_pcap(self):
        with open(self.pcap, "rb") as handle:
            data = handle.read()
        self.assertEqual(struct.unpack("<I", data[:4])[0], 0xA1B2C3D4)
        self.assertIn(b"Node A", data)


if __name__ == "__main__":
    if os.environ.get("ORVINET_IN_TEST_NETNS") != "1":
        print("skipped: runs only in the test namespace")
        sys.exit(77)
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
