#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat.h"
#include "dungeon_generator.h"
#include "fog_of_war.h"
#include "game_config.h"
#include "message_log.h"
#include "pathfinding.h"
#include "platform/host.h"
#include "platform/screen.h"
#include "player.h"
#include "scanline_overlay.h"
#include "touch_controls.h"
#include "travel.h"
#include "ui/chest_popup.h"
#include "ui/death_animation.h"
#include "ui/game_actions.h"
#include "ui/leave_dialog.h"
#include "ui/message_log_page.h"
#include "ui/overlay.h"
#include "ui/pause_menu.h"
#include "ui/spell_menu.h"
#include "ui/victory_screen.h"

class SaveManager;

// Runs one game from the title screen's hand-over until the return to the title. Its
// implementation is spread by concern: game.cpp (lifecycle, frame loop, movement, messages,
// music), game_encounters.cpp (monsters and fights), game_tiles.cpp (tile events, chests,
// spells, stairs), game_input.cpp, game_draw.cpp, game_save.cpp and game_dump.cpp.
class GameScreen : public Screen, private GameActions {
  public:
    static constexpr double BASE_HEAL_INTERVAL = 4.0;
    static constexpr double TEMPLE_HEAL_MULTIPLIER = 2.0;
    static constexpr double REGEN_SPELL_MULTIPLIER = 2.0;
    static constexpr double REGEN_SPELL_DURATION = 30.0;
    static constexpr double LOOT_MESSAGE_DELAY = 2.0;
    static constexpr double WANDER_CHANCE = 0.6;
    static constexpr double WANDER_INTERVAL = 10.0;
    static constexpr double RESPAWN_INTERVAL = 60.0;
    static constexpr int64_t MAX_ENEMIES = 5;
    static constexpr int64_t RESPAWN_MIN_DISTANCE = 5;
    static constexpr int64_t HEARING_DISTANCE = 8;
    static constexpr int64_t MAX_DUNGEON_LEVEL = 20;
    static constexpr int64_t MIN_SWORD_LEVEL = 15;
    static constexpr double MUSIC_VOLUME_DB = -6.0;
    // How long an answer to the player keeps the message row before a fight's news replaces it.
    static constexpr double ANSWER_HOLD = 1.0;
    // How long the fighter struck by a round flashes and shows the damage.
    static constexpr double HIT_FLASH_DURATION = 0.6;
    // In a fight each fighter is drawn this far to its side of the shared cell.
    static constexpr double FIGHT_SHIFT = 11.0;
    static constexpr int FIGHT_NUMBER_SIZE = 16;
    static constexpr const char* DUNGEON_TRACK = "assets/dungeon.ogg";
    static constexpr const char* VICTORY_TRACK = "assets/victory.ogg";

    GameScreen(Host& host, SaveManager& saves);
    ~GameScreen() override;

    void start() override;
    void update(double delta) override;
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas) override;
    std::string_view screen_name() const override { return "game"; }
    bool asks_before_closing() const override;
    void dump_state(nlohmann::json& out) const override;

    void show_message(const std::string& text, const Color& color = Colors::WHITE,
                      bool immediate = false);
    // An answer to the player's own action (a refusal, a save, a spell, a chest): on the row
    // at once, and kept there ANSWER_HOLD seconds before a fight's message may replace it.
    void post_answer(const std::string& text, const Color& color) override;

    // Objects of play, owned for the screen's whole life.
    Player player;
    FogOfWar fog;
    TouchControls touch_controls;
    Pathfinding pathfinder;
    PauseMenu pause_menu;
    SpellMenu spell_menu;
    ChestPopup chest_popup;
    DeathAnimation death_anim;
    VictoryScreen victory_screen;
    // Every message posted in this adventure, newest last, and the page that reads it back.
    MessageLog message_log;
    MessageLogPage message_log_page;
    LeaveDialog leave_dialog;
    ScanlineOverlay scanline_overlay;
    std::unique_ptr<MusicPlayer> music_player;
    std::unique_ptr<MusicPlayer> victory_music_player;

    // State of play.
    std::optional<DungeonData> dungeon;
    int64_t dungeon_seed = 0;
    double move_timer = 0.0;
    double move_delay = GameConfig::MOVE_DELAY;
    double anim_time = 0.0;
    std::string current_message;
    double message_timer = 0.0;
    Color message_color = Colors::WHITE;
    std::deque<std::pair<std::string, Color>> message_queue;
    double heal_timer = 0.0;
    double regen_timer = 0.0;
    std::unique_ptr<Combat> current_combat;
    double loot_timer = 0.0;
    LootRecord pending_loot;
    double wander_timer = WANDER_INTERVAL;
    double respawn_timer = RESPAWN_INTERVAL;
    int64_t sword_level = -1;

  private:
    friend struct GameScreenAccess;  // tests drive the private rules directly

    // Lifecycle and frame loop (game.cpp).
    void _generate_new_level(int64_t use_seed = -1, bool skip_enemies = false);
    void _restart_game();
    void _show_next_message();
    // post_answer without the log: the music keys' answers are no news of the adventure.
    void _show_answer(const std::string& text, const Color& color);
    void _update_message_row(double delta);
    void _update_healing(double delta);
    void _update_movement();
    // One step onto `target` with everything a step brings; false (and no step) when refused.
    bool _step_to(const GridPos& target);
    // The action button names what a tap on it would do here.
    void _refresh_action_label();
    void _start_music_deferred();
    void _on_music_finished();
    void _on_victory_music_finished();
    void _stop_dungeon_music();
    void _play_victory_music();
    bool _is_fight_active() const;
    bool _is_on_temple() const;
    // What a save keeps of the hero and the floor, to tell whether leaving loses anything.
    std::string _progress_fingerprint() const;
    void _note_saved_progress() { _saved_progress = _progress_fingerprint(); }
    bool _has_unsaved_progress() const;
    void _quit_to_title();

    // Input routing (game_input.cpp). Returns whether the event was taken: handed to an
    // overlay, a menu toggled, or acted on in the world.
    bool _route_input(const InputEvent& event);
    bool _route_to_world(const InputEvent& event);
    void _disarm_act() { _act_armed = {}; }

    // Walking to a tapped cell and looking at one (game_travel.cpp).
    std::optional<GridPos> _cell_at(Vec2 point) const;  // the dungeon area's cell under a point
    void _route_pointer(const InputEvent& event, bool& taken);
    // Sets how far a press may wander and still be a tap, from the host's touch layout.
    void _follow_touch_slop();
    bool _on_tap(Vec2 point);
    void _stop_travel();
    void _travel_step();
    void _stop_for_monster(uint64_t newly_seen);
    uint64_t _monsters_in_sight() const;  // by their index in the floor's list
    void _look_at(Vec2 point);
    std::string _describe_cell(const GridPos& cell) const;
    void _draw_travel_mark(Canvas& canvas);
    nlohmann::json _travel_dump() const;

    // Monsters and fights (game_encounters.cpp).
    bool _has_line_of_sight(const GridPos& from_pos, const GridPos& to_pos,
                            int64_t max_range) const;
    bool _can_move_to(const GridPos& target);
    void _start_combat(Enemy& enemy, bool player_initiated = true);
    void _on_combat_ended();
    void _attempt_flee();
    void _display_pending_loot();
    void _try_move_enemies();
    void _try_spawn_enemy();

    // Tile events, chests, spells and the stairs (game_tiles.cpp).
    void _check_tile_interactions();
    void _open_chest();
    void _activate_clairvoyance();
    // Casts the spell of that row of SPELLS: refused during a fight, nothing without a charge.
    void _cast_spell(size_t spell);
    void _cast_shield();
    void _cast_teleport();
    void _cast_regeneration();
    void _cast_invisibility();
    void _shield_effect();
    void _teleport_effect();
    void _regeneration_effect();
    void _invisibility_effect();
    void _descend();

    // What the overlays may ask of the game (game.cpp).
    const Player& hero() const override { return player; }
    void request_redraw() override { _host.request_redraw(); }
    void hide_touch_controls() override { touch_controls.hide(); }
    void show_touch_controls() override;
    bool save_game() override { return _save_game(); }
    bool can_save() const override { return _is_on_temple(); }
    // Asks first when progress since the last save would be lost.
    void quit_to_title() override;
    void leave_dungeon(bool close_window) override;
    void open_log() override { message_log_page.open(); }
    Rect menu_button_rect() const override { return touch_controls.get_menu_button_rect(); }
    bool is_in_combat() const override { return _is_fight_active(); }
    void cast_spell(int64_t spell) override;
    Rect spells_button_rect() const override { return touch_controls.get_spells_button_rect(); }
    void open_chest() override { _open_chest(); }
    void restart_game() override { _restart_game(); }
    void stop_dungeon_music() override { _stop_dungeon_music(); }
    void play_victory_music() override { _play_victory_music(); }

    // Saving and restoring (game_save.cpp).
    bool _save_game();
    void _load_from_save(const nlohmann::json& document, bool clear_fog = false);

    // Drawing (game_draw.cpp).
    void _draw_game_world(Canvas& canvas);
    void _draw_sidebar(Canvas& canvas);
    void _draw_message_row(Canvas& canvas);
    void _draw_tile_texture(Canvas& canvas, const Texture& texture, int64_t grid_x, int64_t grid_y);
    void _draw_tile_texture_modulated(Canvas& canvas, const Texture& texture, int64_t grid_x,
                                      int64_t grid_y, const Color& modulate);
    void _draw_tile_texture_rotated(Canvas& canvas, const Texture& texture, int64_t grid_x,
                                    int64_t grid_y, double rotation);
    void _draw_tile_char(Canvas& canvas, std::string_view tile_char, int64_t grid_x, int64_t grid_y,
                         const Color& color);
    void _draw_text_at(Canvas& canvas, std::string_view text, int64_t grid_x, int64_t grid_y,
                       const Color& color);
    void _draw_temple(Canvas& canvas, int64_t grid_x, int64_t grid_y);
    void _draw_sword(Canvas& canvas, int64_t grid_x, int64_t grid_y);
    void _draw_gold(Canvas& canvas, int64_t grid_x, int64_t grid_y);
    void _draw_enemy(Canvas& canvas, const Enemy& enemy);
    // Where the two fighters of the active fight stand: the cell and each one's drawn origin.
    struct FightLayout {
        Vec2 cell;
        Vec2 hero;
        Vec2 enemy;
    };
    FightLayout _fight_layout() const;
    // The hero at its side of the fight's cell, the mark of the fight and the last blow.
    void _draw_fight(Canvas& canvas);
    const Texture& _get_enemy_sprite(EnemyType enemy_type) const;
    // A round was fought: the struck fighter flashes and shows the damage.
    void _on_round_fought();
    // Runs the flash down; it repaints while it shows and once when it ends.
    void _update_hit_flash(double delta);
    void _load_textures();

    Host& _host;
    SaveManager& _saves;
    // The overlays by priority: the first takes the input first and is painted on top.
    OverlayStack _overlays;
    bool _left = false;           // switching to the title has been asked for
    std::string _saved_progress;  // the fingerprint when the game was last saved or entered

    Font _font;
    Texture _hero_texture;
    Texture _floor_texture;
    Texture _wall_texture;
    Texture _stairs_texture;
    Texture _temple_texture;
    Texture _gold_texture;
    Texture _chest_texture;
    std::vector<Texture> _enemy_sprites;
    Texture _no_texture;
    GridPos _prev_player_pos = NO_POS;
    // The last blow of the fight, shown on the one it struck for HIT_FLASH_DURATION.
    double _hit_flash = 0.0;
    Blow _hit_blow = Blow::NONE;
    int64_t _hit_damage = 0;
    // Scratch lists of the monster turn, kept so a turn on the idle clock allocates nothing.
    std::vector<GridPos> _occupied;
    std::vector<GridPos> _directions;
    // The world acts on a release only after its own press reached the world, with no overlay,
    // restart or level change between (a press that chose RESUME must not descend on its
    // release). One flag per source of the act: Space, the "ui_action" action, the ACT button.
    struct ActArm {
        bool space = false;
        bool action = false;
        bool button = false;
    };
    ActArm _act_armed;
    // The overlay a touch button's press toggled, until a left release: a touch the system
    // takes back instead toggles it back.
    Overlay* _toggled_by_press = nullptr;
    // The last direction pressed in the world since the last move tick: a tap released before
    // that tick still takes its one step there.
    Action _tapped_direction = Action::NONE;
    // Where a tap sent the hero (NO_POS: nowhere), and which monsters he saw on the way.
    GridPos _travel_target = NO_POS;
    uint64_t _travel_seen = 0;
    TravelPlanner _travel_planner;
    TravelPlanner::Mask _travel_passable{};
    PointerGestures _gestures;
    // The stroke of the last event that was taken: its siblings (Enter's key-down beside its
    // "ui_action" press, a finger's left release beside the ACT release) are dropped.
    uint64_t _taken_stroke = 0;
    // An answer keeps the row this long yet; a fight message posted meanwhile waits here.
    double _answer_hold = 0.0;
    // The message on the row came from the queue (or would have): an answer returns it there.
    bool _current_may_return = false;
    bool _has_deferred_message = false;
    std::string _deferred_message;
    Color _deferred_color = Colors::WHITE;
};
