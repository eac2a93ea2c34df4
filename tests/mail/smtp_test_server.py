#!/usr/bin/python3
"""SMTP server for the mail tests, on 127.0.0.1 only.

Serves plain SMTP, implicit TLS or STARTTLS with AUTH PLAIN and LOGIN, on a
port chosen by the system, which it prints as "PORT <n>" once it listens.
Every mail it accepts is written to the output directory as mail-<n>.json:
the envelope, how the session was secured and authenticated, the raw data
after the server removed the dot-stuffing, and the mail as Python's own
parser reads it.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def addresses(header):
    if header is None:
        return None
    return [[a.display_name, a.addr_spec] for a in header.addresses]


def describe(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    parts = []
    defects = [str(d) for d in msg.defects]
    if msg.is_multipart():
        for part in msg.iter_parts():
            defects += [str(d) for d in part.defects]
            payload = part.get_payload(decode=True)
            parts.append({
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset(),
                "transfer_encoding": part.get("Content-Transfer-Encoding"),
                "payload": base64.b64encode(payload or b"").decode("ascii"),
            })
    date = msg["Date"]
    message_id = msg["Message-ID"]
    return {
        "date": date.datetime.isoformat() if date is not None and date.datetime else None,
        "date_defects": [str(d) for d in date.defects] if date is not None else None,
        "message_id": str(message_id) if message_id is not None else None,
        "message_id_defects": [str(d) for d in message_id.defects] if message_id is not None else None,
        "from": addresses(msg["From"]),
        "to": addresses(msg["To"]),
        "cc": addresses(msg["Cc"]),
        "bcc": addresses(msg["Bcc"]),
        "subject": msg["Subject"],
        "content_type": msg.get_content_type(),
        "header_names": list(msg.keys()),
        "parts": parts,
        "defects": defects,
    }


class Handler:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        transport = server.transport
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": transport.get_extra_info("ssl_object") is not None,
            "starttls": session.ssl is not None,
            "auth": session.auth_data,
            "raw": base64.b64encode(envelope.content).decode("ascii"),
            "parsed": describe(envelope.content),
        }
        path = os.path.join(self.outdir, "mail-%d.json" % self.count)
        with open(path + ".tmp", "w") as f:
            json.dump(record, f)
        os.rename(path + ".tmp", path)
        return "250 Message accepted for delivery"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["plain", "ssl", "starttls"], default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--outdir", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()

    # The tests allow AUTH without TLS on purpose; keep stderr for real trouble.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        if not ok:
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True,
                          auth_data={"mechanism": mechanism, "login": args.user})

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Handler(args.outdir)

    def factory():
        return SMTP(handler,
                    hostname="localhost",
                    tls_context=context if args.mode == "starttls" else None,
                    auth_required=args.user is not None,
                    auth_require_tls=False,
                    authenticator=authenticator if args.user is not None else None,
                    loop=loop)

    server = loop.run_until_complete(
        loop.create_server(factory, host="127.0.0.1", port=0,
                           ssl=context if args.mode == "ssl" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # The test ends the server by closing its input (or by a signal).
    loop.add_reader(sys.stdin.fileno(), loop.stop)
    loop.run_forever()


if __name__ == "__main__":
    main()
