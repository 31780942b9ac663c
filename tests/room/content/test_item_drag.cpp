#include <gtest/gtest.h>
#include <cstdio>
#include "TestGame.h"
#include "platform/Components.h"
#include "platform/World.h"
#include "room/content/ItemsData.h"
#include "room/content/CleaningTool.h"
#include "room/play/RoomScene.h"
using namespace tr;
using tr::test::TestGame;
TEST(Explore, Room1) {
    for (unsigned seed : {1u,2u,3u,4u,5u}) {
    TestGame g(seed);
    g.room(1);
    printf("seed %u\n", seed);
    for (const auto& [key, row] : ItemsData::Room1) {
        GameObject* o = g.find(itemNameOfKey(key));
        Vec2 s = g.screenOf(*o);
        GameObject* h = g.world().hitTest(s.x, s.y);
        printf("%-14s %-8s pos %.3f %.3f %.3f scr %.1f %.1f hit %s\n", key.c_str(), o->parent()->name().c_str(), o->position().x, o->position().y, o->position().z, s.x, s.y, h ? h->path().c_str() : "-");
    }
    }
    TestGame g; g.room(1);
    for (const char* t : {"Duster","Brush","Sponge","Bin","GLOW","TopLeftBorder"}) {
        GameObject* o = g.find(t); if(!o){printf("%s missing\n",t);continue;}
        Vec2 s = g.screenOf(*o); GameObject* h = g.world().hitTest(s.x, s.y);
        printf("%s pos %.3f %.3f %.3f scr %.1f %.1f hit %s\n", t, o->position().x, o->position().y, o->position().z, s.x, s.y, h ? h->path().c_str() : "-");
    }
    printf("borders %f %f\n", Item::LeftBorder, Item::TopBorder);
}
