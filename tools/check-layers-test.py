#!/usr/bin/env python3
"""The layer check, run on copies of src/ with one fault planted in each."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
SCRIPT = os.path.join(HERE, 'check-layers.py')
LAYERS = os.path.join(HERE, 'layers.txt')


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='check-layers-')
        self.src = os.path.join(self.dir, 'src')
        shutil.copytree(os.path.join(REPO, 'src'), self.src)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_check(self, layers=LAYERS):
        p = subprocess.run([sys.executable, SCRIPT, self.src, layers], capture_output=True, text=True)
        return p.returncode, p.stderr

    def append(self, rel, text):
        """Adds lines at the end of a file of the copy; returns the number of the first one."""
        path = os.path.join(self.src, rel)
        with open(path, encoding='utf-8') as f:
            first = sum(1 for _ in f) + 1
        with open(path, 'a', encoding='utf-8') as f:
            f.write(text)
        return first

    def write(self, rel, text):
        with open(os.path.join(self.src, rel), 'w', encoding='utf-8') as f:
            f.write(text)

    def test_the_repository_keeps_its_layers(self):
        rc, err = self.run_check()
        self.assertEqual(rc, 0, err)

    def test_each_include_that_breaks_a_layer_is_named_by_file_and_line(self):
        cases = [
            # (file, planted include, what the message says)
            ('player/player_controller.cpp', '#include <SDL.h>\n', 'may not include <SDL.h>'),
            ('game_flow/game_manager.cpp', '#include <GLES3/gl3.h>\n', 'may not include <GLES3/gl3.h>'),
            ('ui/ui_manager.cpp', '#include "platform/sdl/sdl_window.h"\n', 'may not include'),
            ('platform/scene/scene.cpp', '#include "player/player_controller.h"\n', 'may not include'),
            ('platform/web/web_audio.cpp', '#include "platform/sdl/sdl_audio.h"\n', 'may not include'),
            ('platform/core/text.cpp', '#include "platform/prefs/prefs.h"\n', 'may not include'),
            # A library brought in through a header counts too.
            ('app/main.cpp', '#include "platform/gles/gl_util.h"\n', 'brings <GLES3/gl3.h>'),
        ]
        for rel, include, says in cases:
            with self.subTest(rel=rel, include=include):
                path = os.path.join(self.src, rel)
                with open(path, encoding='utf-8') as f:
                    original = f.read()
                line = self.append(rel, include)
                rc, err = self.run_check()
                self.write(rel, original)
                self.assertEqual(rc, 1, err)
                self.assertIn(f'{path}:{line}: ', err)
                self.assertIn(says, err)

    def test_an_include_cycle_between_files_is_named_with_each_include(self):
        self.write('player/cycle_a.h', '#pragma once\n#include "player/cycle_b.h"\n')
        self.write('player/cycle_b.h', '#pragma once\n\n#include "player/cycle_a.h"\n')
        rc, err = self.run_check()
        self.assertEqual(rc, 1, err)
        self.assertIn('include cycle', err)
        self.assertIn(f'{os.path.join(self.src, "player/cycle_a.h")}:2 includes player/cycle_b.h', err)
        self.assertIn(f'{os.path.join(self.src, "player/cycle_b.h")}:3 includes player/cycle_a.h', err)

    def test_a_layer_list_that_puts_a_layer_below_itself_fails(self):
        with open(LAYERS, encoding='utf-8') as f:
            text = f.read()
        looped = text.replace('platform/core       :', 'platform/core       : platform/prefs')
        self.assertNotEqual(looped, text)
        path = os.path.join(self.dir, 'layers.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(looped)
        rc, err = self.run_check(path)
        self.assertEqual(rc, 1, err)
        self.assertIn('layers below themselves: platform/core', err)

    def test_a_file_in_no_layer_fails(self):
        os.makedirs(os.path.join(self.src, 'stray'))
        self.write('stray/stray.cpp', '#include <vector>\n')
        rc, err = self.run_check()
        self.assertEqual(rc, 1, err)
        self.assertIn('stray/stray.cpp is in no layer', err)


if __name__ == '__main__':
    unittest.main()
