#!/usr/bin/env python3
"""The layering check on small trees: what it must refuse and what it must let pass."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import check_layers  # noqa: E402


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)
    return root


class CheckLayersTest(unittest.TestCase):
    def problems(self, files):
        return check_layers.check(tree(files))

    def test_allowed_includes_pass(self):
        self.assertEqual([], self.problems({
            "libcomms/a.cpp": '#include "libbedrock/b.h"\n#include "platform/urlmon/c.h"\n',
            "mirolan/classroom/wire/x.cpp": '#include "mirolan/board/y.h"\n#include "libcomms/a.h"\n',
            "mirolan/classroom/lesson/p.cpp": '#include "mirolan/classroom/wire/x.h"\n'
                                              '#include "mirolan/classroom/widgets/w.h"\n',
            "mirolan/classroom/protocol/q.cpp": '#include "mirolan/classroom/wire/x.h"\n',
            "mirolan/window/v.cpp": '#include "mirolan/classroom/lesson/p.h"\n',
            "tests/mirolan/t.cpp": '#include "mirolan/app/z.h"\n',
            "libbedrock/g.cpp": '#include "product_version.h"\n#include <QString>\n',
        }))

    def test_upward_includes_fail(self):
        cases = {
            "libbedrock/a.cpp": '#include "libcomms/x.h"\n',
            "libcomms/a.cpp": '#include "mediacall/x.h"\n',
            "faultcatch/a.cpp": '#include "faultmailer/x.h"\n',
            "webviewer/a.cpp": '#include "mirolan/window/x.h"\n',
            "mirolan/board/a.cpp": '#include "mirolan/classroom/x.h"\n',
            "mirolan/backend/a.cpp": '#include "mirolan/session/../app/x.h"\n',
            "mirolan/classroom/wire/a.cpp": '#include "mirolan/classroom/protocol/x.h"\n',
            "mirolan/classroom/widgets/a.cpp": '#include "mirolan/classroom/lesson/x.h"\n',
            "mirolan/classroom/protocol/a.cpp": '#include "mirolan/window/x.h"\n',
        }
        for path, text in cases.items():
            with self.subTest(path=path):
                found = self.problems({path: text})
                self.assertEqual(1, len(found), found)
                self.assertIn(path + ":1:", found[0])

    def test_client_folders_of_one_rank_may_not_include_each_other(self):
        found = self.problems({
            "mirolan/devicetest/a.cpp": '#include "mirolan/support/b.h"\n',
            "mirolan/support/b.cpp": '#include "mirolan/devicetest/a.h"\n',
        })
        self.assertEqual(1, len(found), found)
        self.assertIn("include each other", found[0])

    def test_classroom_layers_of_one_rank_may_not_include_each_other(self):
        found = self.problems({
            "mirolan/classroom/protocol/a.cpp": '#include "mirolan/classroom/widgets/b.h"\n',
            "mirolan/classroom/widgets/b.cpp": '#include "mirolan/classroom/protocol/a.h"\n',
        })
        self.assertEqual(1, len(found), found)
        self.assertIn("include each other", found[0])


if __name__ == "__main__":
    unittest.main()
