"""The macOS bundle's files, checked where they can be on any machine: the Info.plist (with the
values CMake puts in) and the entitlements are valid property lists with the keys macOS reads,
and the .icns made from the picture opens and holds every size."""
import pathlib
import plistlib
import re
import subprocess
import sys
import tempfile

from PIL import IcnsImagePlugin

HOST = pathlib.Path(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


values = {
    "MACOSX_BUNDLE_EXECUTABLE_NAME": "Mensurio",
    "MACOSX_BUNDLE_ICON_FILE": "Mensurio.icns",
    "MACOSX_BUNDLE_GUI_IDENTIFIER": "org.mensurio.Mensurio",
    "MACOSX_BUNDLE_SHORT_VERSION_STRING": "1.0",
    "MACOSX_BUNDLE_BUNDLE_VERSION": "1.0",
}
template = (HOST / "Info.plist.in").read_text()
info = plistlib.loads(re.sub(r"\$\{(\w+)\}", lambda m: values[m.group(1)], template).encode())
check(info["CFBundleIconFile"] == "Mensurio.icns", "Info.plist names no icon")
check(info["LSMinimumSystemVersion"] == "10.15", "Info.plist's minimum macOS is not 10.15")
check(info["CFBundleExecutable"] == "Mensurio", "Info.plist names another program")

entitlements = plistlib.loads((HOST / "Mensurio.entitlements").read_bytes())
check(entitlements.get("com.apple.security.app-sandbox") is True, "the sandbox is off")
check(entitlements.get("com.apple.security.network.client") is True, "no network for accounts")

with tempfile.TemporaryDirectory() as folder:
    icns = pathlib.Path(folder) / "Mensurio.icns"
    subprocess.run([sys.executable, HOST / "make_icns.py", HOST / "icons/mensurio-1024.png", icns],
                   check=True)
    with icns.open("rb") as file:
        sizes = set(IcnsImagePlugin.IcnsFile(file).itersizes())
    # Every size a Mac shows; 16 and 32 points at one pixel a point it scales from the @2x ones.
    wanted = {(16, 2), (32, 2), (128, 1), (128, 2), (256, 1), (256, 2), (512, 1), (512, 2)}
    for points, scale in sorted(wanted):
        check((points, points, scale) in sizes, f"the .icns lacks {points} pt @{scale}x")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
