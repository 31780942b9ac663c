"""Room 1 played to the end through driver commands alone (the same commands as the desktop's --driver).

`cmd(line)` runs one driver command and returns its answer as a dict. With seed 1 the room's layout is
the same on every build, so the moves below are the room's own table: each dirt with its tool, things to
their places, the swaps, the clothes into the drawer and the drawer, then the pictures.
"""

ROOM = 'RoomCanvas/ImageBG/Room1/'
TOOLS = {'Cobweb': 'Duster', 'Dirt': 'Brush', 'Stain': 'Sponge'}
PLACES = [('Pillow_A', 'E2'), ('Knob_A', 'E5'), ('Candle', 'E8'), ('Rocket', 'E12'), ('PalmTree', 'E6'),
          ('BabyMonitor', 'E14'), ('PictureFrame', 'E15'), ('Sweater', 'E1'), ('Shorts', 'E3'), ('Benkica', 'E4'),
          ('Sock2', 'E10'), ('Sock1', 'E11')]
TAPS = ['Blanket_A', 'LampShade_A', 'Drawer', 'Picture1', 'Picture2', 'Picture3']


class Failed(AssertionError):
    pass


def at(p):
    return '%.1f,%.1f' % (p[0], p[1])


def play(cmd, log=lambda *a: None):
    """Plays room 1 from its start; returns the final snapshot."""
    def ok(line):
        r = cmd(line)
        if not r.get('ok'):
            raise Failed('%s -> %s' % (line, r))
        return r

    def snapshot():
        s = ok('snapshot')
        return s, {o['path']: o for o in s['objects'] if o['active']}

    def done(s):
        return s['state']['GameData']['CompletedTasks']

    def item(objs, name):
        for path, o in objs.items():
            if path.startswith(ROOM) and path.rsplit('/', 1)[-1] == name and path.count('/') == 4:
                return o
        raise Failed('no item %s in the room' % name)

    def tool_of(objs, name):
        for path, o in objs.items():
            if path.startswith('Canvas/ToolBar/') and path.endswith('/' + name):
                return o
        raise Failed('no tool %s' % name)

    def expect_progress(before, what, wait):
        ok('advance %g' % wait)
        s, objs = snapshot()
        if done(s) <= before:
            raise Failed('%s did not complete a task (%d done)' % (what, done(s)))
        log(what, done(s))
        return s, objs

    ok('pref-int TUTORIAL 1')
    ok('room 1')
    ok('advance 2.1')
    s, objs = snapshot()
    if s['state']['GameData']['TotalTasks'] != 24:
        raise Failed('room 1 has %s tasks' % s['state']['GameData']['TotalTasks'])

    # The dirt, each with its own tool.
    dirt = sorted((p, o) for p, o in objs.items() if p.startswith(ROOM) and p.rsplit('/', 1)[-1] in TOOLS)
    for path, o in dirt:
        if path not in objs:
            continue  # already wiped with a neighbour
        tool = tool_of(objs, TOOLS[path.rsplit('/', 1)[-1]])
        before = done(s)
        ok('drag %s %s 0.3' % (at(tool['screen']), at(objs[path]['screen'])))
        s, objs = expect_progress(before, path, 2)

    # Things to their places.
    for name, end in PLACES:
        o, target = item(objs, name), objs[ROOM + end]
        before = done(s)
        ok('drag %s %s 0.3' % (at(o['screen']), at(target['screen'])))
        s, objs = expect_progress(before, name, 0.6)

    # The swaps, the drawer once the clothes are in, and the pictures.
    for name in TAPS:
        before = done(s)
        ok('tap %s' % at(item(objs, name)['screen']))
        s, objs = expect_progress(before, name, 1.7 if name == 'Drawer' else 0.6)

    ok('advance 1.5')
    s, objs = snapshot()
    return s
