"""Builders of the scene-file format shared by the generators: objects, components, meshes,
colliders, references and template copies. Each returns the plain dict the writer saves;
keys a builder is not given are left out, so the engine's defaults apply.
"""


def ref(oid):
    """A reference to the object or component with the id `oid` in the same file."""
    return {"ref": oid}


def path(p):
    """A reference to the object at the path `p` (root name, then child names)."""
    return {"path": p}


def component(kind, fields=None, **keys):
    """A component of the registered type `kind`; `keys` are its other keys (id, enabled)."""
    c = {"type": kind, **keys}
    if fields is not None:
        c["fields"] = fields
    return c


def template(resource, **keys):
    """A copy of the template `resource` (its path without .json); `keys` are the copy's own
    keys (id, name, active, transform, components, children, overrides)."""
    return {"template": resource, **keys}


def scene(objects):
    """A scene or template file of the given root objects."""
    return {"objects": list(objects)}


def obj(name, position=(0, 0, 0), rotation=(0, 0, 0), components=None, children=None,
        active=True, oid=None, tag=None, layer=None, scale=None):
    """A placed object: its transform is always written, position and rotation (Euler
    degrees) rounded to millimetres and thousandths of a degree."""
    o = {"name": name,
         "transform": {"position": [round(v, 3) for v in position],
                       "rotation": [round(v, 3) for v in rotation]}}
    if scale:
        o["transform"]["scale"] = scale
    if oid:
        o["id"] = oid
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(shape, size, color, offset=None, rotation=None, pattern=None, pattern_color=None,
         pattern_scale=None, unlit=False, shadows=True):
    """A `MeshRenderer` of a primitive shape; `size` is the shape's scale (the unit cylinder is
    two metres tall, so a cylinder's second size is half its height). A pattern comes with its
    colour (white unless given) and scale (1 unless given)."""
    fields = {"shape": shape, "size": size, "color": color}
    if offset:
        fields["offset"] = offset
    if rotation:
        fields["rotation"] = rotation
    if pattern:
        fields["pattern"] = pattern
        fields["patternColor"] = pattern_color or [0.95, 0.95, 0.93]
        fields["patternScale"] = pattern_scale or 1.0
    if unlit:
        fields["unlit"] = True
    if not shadows:
        fields["castShadows"] = False
    return component("MeshRenderer", fields)


def ui_rect(anchor_min, anchor_max, pivot, offset, size, safe=False, **extra):
    """A `UiRect`: anchors and pivot in fractions of the parent, offset and size in canvas
    units; `safe` keeps it to the screen's safe area, `extra` adds other fields."""
    fields = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
              "pivot": list(pivot), "offset": list(offset), "size": list(size)}
    if safe:
        fields["safeArea"] = True
    fields.update(extra)
    return component("UiRect", fields)


def box_collider(size, center=None, trigger=False):
    fields = {"size": size}
    if center:
        fields["center"] = center
    if trigger:
        fields["isTrigger"] = True
    return component("BoxCollider", fields)


def sphere_collider(radius, center=None):
    fields = {"radius": radius}
    if center:
        fields["center"] = center
    return component("SphereCollider", fields)
