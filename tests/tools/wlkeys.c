/* wlkeys: one keyboard, for the whole of a test, on a Wayland compositor
 * that takes virtual keyboards (sway). Its keymap is a standard one (US
 * layout, loaded with xkbcommon), so that a toolkit's own key bindings
 * (Return on a message box) work as with a real keyboard. It reads
 * commands from standard input, a line each, and answers "done" on
 * standard output once the compositor has taken each:
 *
 *   type TEXT      types TEXT, a key for each character (shifted as needed)
 *   key NAME       presses and releases the key NAME, an X keysym name
 *                  ("Return", "BackSpace", "End"), after modifiers joined
 *                  by + ("ctrl+a", "alt+Up")
 *
 * The keyboard is made once and kept: a keyboard made for each command
 * loses its first key, which reaches the window inside its focus change. */
#define _GNU_SOURCE
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

static struct wl_seat *seat;
static struct zwp_virtual_keyboard_manager_v1 *manager;
static struct zwp_virtual_keyboard_v1 *keyboard;
static struct xkb_keymap *keymap;
static struct wl_display *display;

static void global(void *data, struct wl_registry *registry, uint32_t name,
                   const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static void pause_ms(int ms)
{
    struct timespec wait = {0, ms * 1000000L};
    nanosleep(&wait, NULL);
}

static uint32_t mod_mask(const char *name)
{
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
    return index == XKB_MOD_INVALID ? 0 : 1u << index;
}

/* The key and shift level that give `sym`; level 0 of every key first. */
static int find_key(xkb_keysym_t sym, xkb_keycode_t *code, int *level)
{
    for (int wanted = 0; wanted < 2; ++wanted)
        for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap);
             ++k)
        {
            if ((int)xkb_keymap_num_levels_for_key(keymap, k, 0) <= wanted)
                continue;
            const xkb_keysym_t *syms;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, k, 0, wanted, &syms);
            for (int i = 0; i < count; ++i)
                if (syms[i] == sym)
                {
                    *code = k;
                    *level = wanted;
                    return 1;
                }
        }
    return 0;
}

static int press(xkb_keysym_t sym, uint32_t mods)
{
    xkb_keycode_t code;
    int level;
    if (!find_key(sym, &code, &level))
        return 0;
    if (level == 1)
        mods |= mod_mask(XKB_MOD_NAME_SHIFT);
    zwp_virtual_keyboard_v1_modifiers(keyboard, mods, 0, 0, 0);
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code - 8, WL_KEYBOARD_KEY_STATE_PRESSED);
    wl_display_roundtrip(display);
    pause_ms(15);
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code - 8, WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    wl_display_roundtrip(display);
    pause_ms(15);
    return 1;
}

static int type_text(const char *text)
{
    for (const char *c = text; *c; ++c)
        if (!press(xkb_utf32_to_keysym((unsigned char)*c), 0))
            return 0;
    return 1;
}

static int key_combo(char *combo)
{
    uint32_t mods = 0;
    char *plus;
    while ((plus = strchr(combo, '+')) && plus[1] != '\0')
    {
        *plus = '\0';
        if (strcasecmp(combo, "ctrl") == 0)
            mods |= mod_mask(XKB_MOD_NAME_CTRL);
        else if (strcasecmp(combo, "alt") == 0)
            mods |= mod_mask(XKB_MOD_NAME_ALT);
        else if (strcasecmp(combo, "shift") == 0)
            mods |= mod_mask(XKB_MOD_NAME_SHIFT);
        else
            return 0;
        combo = plus + 1;
    }
    const xkb_keysym_t sym = strlen(combo) == 1 ? xkb_utf32_to_keysym((unsigned char)*combo)
                                                : xkb_keysym_from_name(combo, XKB_KEYSYM_CASE_INSENSITIVE);
    return sym != XKB_KEY_NoSymbol && press(sym, mods);
}

static int send_keymap(void)
{
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    if (!keymap)
        return 0;
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("wlkeys-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size)
        return 0;
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    wl_display_roundtrip(display);
    close(fd);
    free(text);
    return 1;
}

int main(void)
{
    display = wl_display_connect(NULL);
    if (!display)
    {
        fprintf(stderr, "wlkeys: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!seat || !manager)
    {
        fprintf(stderr, "wlkeys: the compositor takes no virtual keyboard\n");
        return 1;
    }
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    if (!send_keymap())
    {
        fprintf(stderr, "wlkeys: no keymap\n");
        return 1;
    }
    /* The keyboard becomes the seat's with its first key: a Shift alone,
     * which nothing acts on. */
    press(XKB_KEY_Shift_L, 0);
    printf("ready\n");
    fflush(stdout);

    char line[4096];
    while (fgets(line, sizeof line, stdin))
    {
        line[strcspn(line, "\n")] = '\0';
        int ok = 0;
        if (strncmp(line, "type ", 5) == 0)
            ok = type_text(line + 5);
        else if (strncmp(line, "key ", 4) == 0)
            ok = key_combo(line + 4);
        printf(ok ? "done\n" : "failed %s\n", line);
        fflush(stdout);
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
