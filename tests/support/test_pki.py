#!/usr/bin/python3
"""Makes the certificates of the tests' private network in a folder: a certificate authority
(ca.pem), and server certificates with their keys (NAME.pem, NAME.key):

  good         the three service host names and localhost, issued by the authority
  wrong-host   issued by the authority, but for another host
  expired      the right names, issued by the authority, but expired yesterday
  self-signed  the right names, signed by its own key

Usage: test_pki.py FOLDER
"""

import datetime
import pathlib
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

SERVICE_HOSTS = [
    "identitytoolkit.googleapis.com",
    "securetoken.googleapis.com",
    "firestore.googleapis.com",
    "localhost",
]


def name(common_name):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def write(folder, stem, certificate, key):
    (folder / f"{stem}.pem").write_bytes(certificate.public_bytes(serialization.Encoding.PEM))
    (folder / f"{stem}.key").write_bytes(
        key.private_bytes(
            serialization.Encoding.PEM,
            serialization.PrivateFormat.PKCS8,
            serialization.NoEncryption(),
        )
    )


def certificate(subject, key, issuer, issuer_key, hosts, not_before, not_after, is_ca=False):
    builder = (
        x509.CertificateBuilder()
        .subject_name(subject)
        .issuer_name(issuer)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .not_valid_before(not_before)
        .not_valid_after(not_after)
        .add_extension(x509.BasicConstraints(ca=is_ca, path_length=None), critical=True)
    )
    if is_ca:
        builder = builder.add_extension(
            x509.KeyUsage(False, False, False, False, False, True, True, False, False),
            critical=True,
        )
    else:
        builder = builder.add_extension(
            x509.SubjectAlternativeName([x509.DNSName(host) for host in hosts]), critical=False
        ).add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)

    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = name("Mensurio test authority")
    ca = certificate(ca_name, ca_key, ca_name, ca_key, [], now - day, now + 30 * day, is_ca=True)
    write(folder, "ca", ca, ca_key)

    servers = {
        "good": (SERVICE_HOSTS, now - day, now + 30 * day, False),
        "wrong-host": (["elsewhere.example"], now - day, now + 30 * day, False),
        "expired": (SERVICE_HOSTS, now - 30 * day, now - day, False),
        "self-signed": (SERVICE_HOSTS, now - day, now + 30 * day, True),
    }
    for stem, (hosts, not_before, not_after, self_signed) in servers.items():
        key = ec.generate_private_key(ec.SECP256R1())
        subject = name(hosts[0])
        issuer, issuer_key = (subject, key) if self_signed else (ca_name, ca_key)
        write(
            folder,
            stem,
            certificate(subject, key, issuer, issuer_key, hosts, not_before, not_after),
            key,
        )


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(pathlib.Path(sys.argv[1]))
