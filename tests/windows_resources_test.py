#!/usr/bin/python3
"""windows_resources_test.py EXE [OTHER_EXE...]: what the built Windows
program carries.

The Windows GUI subsystem; no DLL beyond the system's own; the icon groups
FOLDER and FILE (the 16 by 16 original in 256 colours, then every larger
size drawn, in full colour) and the program icon; the toolkit's
per-monitor-v2 manifest asking for the common controls version 6.0.0.0;
and the version resource. The other executables are checked for their DLLs only."""
import re
import sys
import unittest

import pefile

EXE = None
OTHER_EXES = []

# DLLs every Windows 10 and 11 has. Anything else (the C++ runtime,
# libgcc, winpthread, the toolkit's DLLs) would have to ship with the
# program.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll",
    "gdiplus.dll", "imm32.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll",
    "ole32.dll", "oleacc.dll", "oleaut32.dll", "rpcrt4.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "winmm.dll",
    "winspool.drv", "ws2_32.dll", "dwmapi.dll", "d2d1.dll", "dwrite.dll",
    "windowscodecs.dll", "bcrypt.dll", "usp10.dll", "dbghelp.dll",
}

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)

    def entries(self, kind):
        for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if entry.id == kind:
                return entry.directory.entries
        self.fail(f"no resources of type {kind}")

    def data(self, entry):
        leaf = entry.directory.entries[0].data.struct
        return self.pe.get_data(leaf.OffsetToData, leaf.Size)

    def icon_group(self, name):
        for entry in self.entries(RT_GROUP_ICON):
            if entry.name is not None and str(entry.name) == name:
                raw = self.data(entry)
                count = int.from_bytes(raw[4:6], "little")
                images = []
                for i in range(count):
                    item = raw[6 + 14 * i: 20 + 14 * i]
                    images.append({"width": item[0] or 256, "height": item[1] or 256,
                                   "bits": int.from_bytes(item[6:8], "little")})
                return images
        self.fail(f"no icon group {name}")

    def test_gui_program_for_64_bit_windows(self):
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, 2)  # Windows GUI
        self.assertEqual(self.pe.FILE_HEADER.Machine, 0x8664)

    def test_imports_only_system_dlls(self):
        for exe in [EXE] + OTHER_EXES:
            with self.subTest(exe=exe):
                pe = pefile.PE(exe)
                imported = {e.dll.decode().lower() for e in pe.DIRECTORY_ENTRY_IMPORT}
                self.assertIn("kernel32.dll", imported)
                self.assertEqual(imported - SYSTEM_DLLS, set())

    def test_list_icons_hold_every_drawn_size(self):
        larger = [{"width": n, "height": n, "bits": 32} for n in (20, 24, 32, 40, 48)]
        for name in ("FOLDER", "FILE"):
            with self.subTest(name=name):
                self.assertEqual(self.icon_group(name),
                                 [{"width": 16, "height": 16, "bits": 8}] + larger)

    def test_program_icon(self):
        sizes = sorted((i["width"], i["height"]) for i in self.icon_group("WXICON_AAA"))
        self.assertEqual(sizes, [(16, 16), (32, 32)])

    def manifest(self):
        manifests = self.entries(RT_MANIFEST)
        self.assertEqual(len(manifests), 1)
        return self.data(manifests[0]).decode("utf-8-sig")

    def test_manifest_asks_for_common_controls_6(self):
        dependency = re.search(r"<dependentAssembly>(.*?)</dependentAssembly>",
                               self.manifest(), re.S)
        self.assertIsNotNone(dependency)
        self.assertIn('name="Microsoft.Windows.Common-Controls"', dependency.group(1))
        self.assertIn('version="6.0.0.0"', dependency.group(1))

    def test_manifest_is_dpi_aware_per_monitor(self):
        text = self.manifest()
        awareness = re.search(r"<dpiAwareness[^>]*>([^<]*)</dpiAwareness>", text)
        self.assertIsNotNone(awareness)
        self.assertEqual(awareness.group(1).split(",")[0].strip(), "PerMonitorV2")
        self.assertRegex(text, r"<dpiAware[^>]*>true</dpiAware>")
        # No legacy UAC virtualisation; the systems it was made for; no
        # identity of its own claiming a 32-bit processor.
        self.assertRegex(text, r'<requestedExecutionLevel level="asInvoker"')
        self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", text)  # Windows 10
        self.assertNotIn('processorArchitecture="x86"', text)

    def test_version_resource(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x10000, 1))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x10000, 1))
        self.assertEqual(fixed.FileType, 1)  # an application
        self.assertEqual(fixed.FileOS, 4)    # 32-bit Windows
        tables, translations = [], []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                tables.extend(info.StringTable)
            elif info.Key == b"VarFileInfo":
                for var in info.Var:
                    translations.append(var.entry[b"Translation"])
        self.assertEqual([t.LangID for t in tables], [b"100904b0"])
        self.assertEqual(translations, ["0x1009 0x04b0"])
        strings = {k.decode(): v.decode() for k, v in tables[0].entries.items()}
        for key, value in {
            "Comments": "File Inventory and Disk Usage Analyzer",
            "FileDescription": "Vorlund Application",
            "ProductName": "Vorlund Application",
            "InternalName": "Vorlund",
            "FileVersion": "1, 0, 0, 1",
            "ProductVersion": "1, 0, 0, 1",
            "OriginalFilename": "Vorlund.exe",
        }.items():
            with self.subTest(key=key):
                self.assertEqual(strings.get(key), value)


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    OTHER_EXES = sys.argv[1:]
    del sys.argv[1:]
    unittest.main()
