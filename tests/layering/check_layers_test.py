#!/usr/bin/env python3
"""The include-order check, run on small planted trees."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check_layers.py')

ORDER = """# lowest first
core   base
data   data sets  # a comment
tree   trees
app    program
allow data/Kept.cpp tree/Tree.h  # planted exception
"""

CLEAN = {
    'core/Base.h': '#pragma once\n#include <string>\n',
    'data/Set.h': '#include "core/Base.h"\n#include "Local.h"\n',
    'tree/Tree.cpp': '#include "data/Set.h"\n#include "core/Base.h"\n',
    'tree/ui/View.cpp': '#include <QWidget>\n#include "core/ui/Dlg.h"\n#include "tree/Tree.h"\n',
    'core/ui/Dlg.cpp': '#include <QtWidgets/QDialog>\n#include "core/Base.h"\n',
    'app/Main.cpp': '#include "tree/ui/View.h"\n#include "app/Other.h"\n',
}


def run(files, order=ORDER):
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, 'src')
        for rel, text in files.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        with open(os.path.join(src, 'LAYERS'), 'w') as f:
            f.write(order)
        p = subprocess.run([sys.executable, CHECK, '--src', src], capture_output=True, text=True)
        return p.returncode, p.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(run(CLEAN), (0, []))

    def test_each_planted_include_is_named(self):
        cases = [
            ('core/Up.cpp', '#include "data/Set.h"\n',
             'core/Up.cpp:1: data/Set.h: core includes data, which lies above it'),
            ('data/Later.h', '\n  #  include "tree/Tree.h"\n',
             'data/Later.h:2: tree/Tree.h: data includes tree, which lies above it'),
            ('data/Qt.cpp', '#include <QString>\n',
             'data/Qt.cpp:1: QString: engine code includes a Qt header'),
            ('data/Win.cpp', '#include "core/ui/Dlg.h"\n',
             'data/Win.cpp:1: core/ui/Dlg.h: engine code includes the window layer core/ui'),
            ('core/ui/Up.cpp', '#include "tree/ui/View.h"\n',
             'core/ui/Up.cpp:1: tree/ui/View.h: core/ui includes tree/ui, which lies above it'),
            ('tree/ui/Prog.cpp', '#include "app/Main.h"\n',
             'tree/ui/Prog.cpp:1: app/Main.h: only app/ includes app/'),
            ('tree/Rel.cpp', '#include "../data/Set.h"\n',
             'tree/Rel.cpp:1: ../data/Set.h: includes by a relative path'),
            ('stray/X.cpp', '#include "core/Base.h"\n', 'stray/X.cpp:1: folder "stray" is not in LAYERS'),
            ('data/Odd.cpp', '#include "nowhere/Y.h"\n',
             'data/Odd.cpp:1: nowhere/Y.h: folder "nowhere" is not in LAYERS'),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel):
                self.assertEqual(run({**CLEAN, rel: text}), (1, [expected]))

    def test_listed_exception_is_allowed_and_only_it(self):
        kept = {**CLEAN, 'data/Kept.cpp': '#include "tree/Tree.h"\n'}
        self.assertEqual(run(kept), (0, []))
        self.assertEqual(run({**kept, 'data/Other.cpp': '#include "tree/Tree.h"\n'}),
                         (1, ['data/Other.cpp:1: tree/Tree.h: data includes tree, which lies above it']))

    def test_circle_of_units_is_named_with_one_round(self):
        circle = {**CLEAN,
                  'tree/A.h': '#pragma once\n',
                  'tree/A.cpp': '#include "tree/A.h"\n#include "tree/B.h"\n',
                  'tree/B.h': '#pragma once\n#include "C.h"\n',
                  'tree/C.cpp': '#include "tree/C.h"\n#include "tree/A.h"\n'}
        self.assertEqual(run(circle), (1, [
            'tree: units include each other in a circle (A, B, C): '
            'A (tree/A.cpp:2) -> B (tree/B.h:2) -> C (tree/C.cpp:2) -> A']))
        # The same names in two folders, or one way only, make no circle.
        apart = {**CLEAN, 'tree/A.cpp': '#include "data/B.h"\n', 'data/B.cpp': '#include "data/A.h"\n',
                 'data/A.cpp': '#include "data/C.h"\n'}
        self.assertEqual(run(apart), (0, []))

    def test_listed_circle_passes_until_it_grows(self):
        sys.path.insert(0, os.path.dirname(CHECK))
        import check_layers
        allowed = [('tree', {'A', 'B'}, 'planted')]
        with tempfile.TemporaryDirectory() as src:
            os.makedirs(os.path.join(src, 'tree'))

            def write(rel, text):
                with open(os.path.join(src, rel), 'w') as f:
                    f.write(text)

            write('tree/A.cpp', '#include "tree/B.h"\n')
            write('tree/B.cpp', '#include "tree/A.h"\n')
            self.assertEqual(check_layers.check_circles(src, allowed), [])
            write('tree/B.cpp', '#include "tree/C.h"\n')
            write('tree/C.h', '#include "tree/A.h"\n')
            self.assertEqual(len(check_layers.check_circles(src, allowed)), 1)

    def test_count_mode(self):
        with tempfile.TemporaryDirectory() as root:
            src = os.path.join(root, 'src')
            os.makedirs(os.path.join(src, 'core'))
            with open(os.path.join(src, 'core', 'A.cpp'), 'w') as f:
                f.write('#include "data/B.h"\n#include "tree/C.h"\n')
            with open(os.path.join(src, 'LAYERS'), 'w') as f:
                f.write(ORDER)
            p = subprocess.run([sys.executable, CHECK, '--src', src, '--count'], capture_output=True, text=True)
            self.assertEqual((p.returncode, p.stdout.strip()), (0, '2'))


if __name__ == '__main__':
    unittest.main()
