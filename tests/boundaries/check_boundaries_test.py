#!/usr/bin/env python3
"""scripts/check-boundaries on small trees: one use per direction that
matters, each against the same allowed base."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-boundaries")

# A tree in which every use goes an allowed way.
BASE = {
    "app/core/store.h": "#pragma once\n",
    "app/core/store.cpp": '#include "core/store.h"\n#include "channels/method_channel.h"\n#include <QString>\n',
    "app/l10n/names.h": '#include "core/store.h"\n',
    "app/ui/Card.qml": "import QtQuick\nimport Quorval.Core\nItem {}\n",
    "app/api/client.h": '#include "core/store.h"\n#include "l10n/messages.h"\n',
    "app/connection/channel.cpp": '#include "api/client.h"\n#include "plugins/tunnel_channels.h"\n',
    "app/shop/ShopScreen.qml": "import Quorval.Ui\nimport Quorval.Connection\nItem {}\n",
    "app/shell/root.cpp": '#include "connection/channel.h"\n#include "shop/grid.h"\n#include "view/app_context.h"\n',
    "app/app_main.cpp": '#include "shell/root.h"\n',
    "engine/channels/method_channel.h": '#include "codec/value.h"\n',
    "engine/codec/value.h": "#pragma once\n",
    "engine/view/app_context.h": '#include "channels/method_channel.h"\n',
    "engine/plugins/tunnel_channels.h": '#include "plugins/platform_plugins.h"\n',
    "engine/plugins/platform_plugins.h": "#pragma once\n",
    "engine/plugins/share/share_plugin.cpp": '#include "plugins/platform_plugins.h"\n',
    "host/plugin.cpp": '#include "vpn_service.h"\n#include "plugins/tunnel_channels.h"\n#include <tarnox.h>\n',
    "host/vpn_service.h": "#pragma once\n",
    "tarnox/include/tarnox.h": "#pragma once\n",
}


def run(extra):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**BASE, **extra}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as file:
                file.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stderr


class CheckBoundaries(unittest.TestCase):
    def test_the_allowed_directions_pass(self):
        code, errors = run({})
        self.assertEqual(code, 0, errors)

    def test_a_use_against_the_table_fails_and_names_the_line(self):
        cases = [
            # The planted wrong-way include: the foundation reaching up.
            ("app/core/settings.cpp", '#include "core/store.h"\n#include "api/client.h"\n',
             "app/core/settings.cpp:2: core may not use api"),
            ("app/core/deep.cpp", '#include "../shell/root.h"\n', "core may not use shell"),
            ("app/api/provider.cpp", '#include "connection/channel.h"\n', "api may not use connection"),
            ("app/ui/Page.qml", "import Quorval.Shell\nItem {}\n", "ui may not use shell"),
            ("app/shop/Tile.qml", "import Quorval.Account\nItem {}\n", "shop may not use account"),
            ("app/connection/host_call.cpp", '#include "vpn_service.h"\n', "connection may not use host"),
            ("app/connection/core_call.cpp", "#include <tarnox.h>\n", "connection may not use tarnox"),
            ("app/core/plugin_use.cpp", '#include "plugins/share/share_plugin.h"\n', "core may not use plugins"),
            ("host/app_use.cpp", '#include "shell/root.h"\n', "host may not use shell"),
            ("engine/view/up.cpp", '#include "core/store.h"\n', "engine may not use core"),
        ]
        extra_headers = {"app/shell/root.h": "", "engine/plugins/share/share_plugin.h": ""}
        for file, text, expected in cases:
            with self.subTest(file=file):
                code, errors = run({**extra_headers, file: text})
                self.assertEqual(code, 1, errors)
                self.assertIn(expected, errors)

    def test_what_the_table_does_not_know_fails(self):
        for file, text, expected in [
            ("app/extras/tool.cpp", "", "app/extras/tool.cpp: not in any layer"),
            ("app/ui/View.qml", "import Quorval\nItem {}\n", "Quorval is no module of the table"),
            ("app/api/guess.cpp", '#include "somewhere/else.h"\n', 'cannot place the include "somewhere/else.h"'),
        ]:
            with self.subTest(file=file):
                code, errors = run({file: text})
                self.assertEqual(code, 1, errors)
                self.assertIn(expected, errors)


if __name__ == "__main__":
    unittest.main()
