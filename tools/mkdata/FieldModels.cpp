/*
 * Builds the text of a model description for one world type from the field object CSV. Rows are
 * read and filtered by world type. Each row then adds an object, its model, a hit mesh when it is
 * a structure, its extra node objects and a clump joining them. Rows with an animation name also
 * add an animation, collected separately and written after the two entry points, just before the
 * closing "end". Node objects shared by several rows are declared once.
 */
#include "FieldModels.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Holds values from columns 0-4, 6 and 7 of a CSV row; the sizes are the footprint in units.
struct Row {
    int worldType = 0, objectType = 0, index = 0;
    std::string anim, clump;
    int sizeX = 1, sizeZ = 1;
};

bool ReadRows(const std::string& csvPath, int worldType, std::vector<Row>& rows, std::string& error)
{
    std::ifstream in(csvPath);
    if (!in) {
        error = csvPath + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        // Cells are split at every comma, with no quote handling.
        for (std::string cell; std::getline(s, cell, ',');)
            f.push_back(cell);
        if (f.size() != 10) {
            error = csvPath + ":" + std::to_string(number) + ": expected ten fields";
            return false;
        }
        Row r;
        try {
            r.worldType = std::stoi(f[0]);
            r.objectType = std::stoi(f[1]);
            r.index = std::stoi(f[2]);
            r.sizeX = std::stoi(f[6]);
            r.sizeZ = std::stoi(f[7]);
        } catch (const std::exception&) {
            error = csvPath + ":" + std::to_string(number) + ": a number field is not a number";
            return false;
        }
        r.anim = f[3];
        r.clump = f[4];
        // Every row is parsed and checked before filtering, so a malformed row of another world
        // type still fails.
        if (r.worldType == worldType)
            rows.push_back(r);
    }
    if (rows.empty()) {
        error = csvPath + ": no rows of world type " + std::to_string(worldType);
        return false;
    }
    return true;
}

// Uses default stream formatting (six significant digits, no trailing zeros), so -1500.0 gives
// "-1500".
std::string Num(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// A box of the footprint (walls and a flat top) for structures; a flat plate for lakes.
void HitMesh(std::string& out, const std::string& base, const Row& r)
{
    // The half-extent is 500 per unit, so a 2 by 3 footprint spans -1000..1000 in x and
    // -1500..1500 in z.
    const float hx = float(r.sizeX) * 500.0f, hz = float(r.sizeZ) * 500.0f;
    // Object type 7 is the flat plate at height 10; every other structure is a box 300 high.
    const float top = r.objectType == 7 ? 10.0f : 300.0f;
    out += "hitmesh HIT_" + base + " target MDL_" + base + "\ngroup 0x2\n";
    const std::string x0 = Num(-hx), x1 = Num(hx), z0 = Num(-hz), z1 = Num(hz), h = Num(top);
    // The top, facing up.
    out += "tri " + x0 + " " + z0 + " " + h + " " + x1 + " " + z0 + " " + h + " " + x1 + " " + z1 + " " + h + "\n";
    out += "tri " + x0 + " " + z0 + " " + h + " " + x1 + " " + z1 + " " + h + " " + x0 + " " + z1 + " " + h + "\n";
    if (r.objectType != 7) {
        // Four walls, facing out.
        const std::string c[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
        for (int k = 0; k < 4; ++k) {
            const std::string* a = c[k];
            const std::string* b = c[(k + 1) % 4];
            out += "tri " + a[0] + " " + a[1] + " 0 " + b[0] + " " + b[1] + " 0 " + b[0] + " " + b[1] + " " + h + "\n";
            out += "tri " + a[0] + " " + a[1] + " 0 " + b[0] + " " + b[1] + " " + h + " " + a[0] + " " + a[1] + " " + h +
                   "\n";
        }
    }
    out += "endmesh\n";
}

// The optional nodes a row carries, each with its offset from the object's centre: food on the main
// structure, the first sub-object and the second rock; symbols on animated rocks, and in the desert
// their fire points.
struct Node {
    std::string name;
    float x, z, h;
};

std::vector<Node> NodesOf(const Row& r)
{
    std::vector<Node> nodes;
    int food = 0;
    // Food nodes: 3 on object type 0, 1 on type 2 index 0, and 2 on type 3 index 1.
    if (r.objectType == 0)
        food = 3;
    else if (r.objectType == 2 && r.index == 0)
        food = 1;
    else if (r.objectType == 3 && r.index == 1)
        food = 2;
    for (int k = 0; k < food; ++k)
        nodes.push_back({"OBJ_xgfood0a" + std::to_string(k + 1), 200.0f * float(k) - 200.0f, 700.0f, 0.0f});
    if (r.objectType == 3 && !r.anim.empty()) {
        nodes.push_back({"OBJ_xgsymb1", 300.0f, 0.0f, 50.0f});
        nodes.push_back({"OBJ_xgsymb2", -300.0f, 0.0f, 50.0f});
        // Rocks of world type 7 also get the two fire points.
        if (r.worldType == 7) {
            nodes.push_back({"OBJ_roc1fire", 0.0f, 250.0f, 120.0f});
            nodes.push_back({"OBJ_roc3fire", 0.0f, -250.0f, 120.0f});
        }
    }
    return nodes;
}

// Types up to 2 and type 7 get a hit mesh; the others get none.
bool IsStructure(const Row& r) { return r.objectType <= 2 || r.objectType == 7; }

} // namespace

bool FieldModelDescription(const std::string& csvPath, int worldType, std::string& out, std::string& error)
{
    std::vector<Row> rows;
    if (!ReadRows(csvPath, worldType, rows, error))
        return false;
    out = "; Generated from data-src/area/field_objects.csv: every field object of world type " +
          std::to_string(worldType) + ".\nfile \"$NAME\"\n";
    std::string animations;
    std::vector<std::string> declared;
    for (const Row& r : rows) {
        // The clump name must be CMP_ plus at least one character. The rest, such as rock1 for
        // CMP_rock1, gives the names OBJ_rock1, MDL_rock1 and HIT_rock1.
        if (r.clump.size() < 5 || r.clump.compare(0, 4, "CMP_") != 0) {
            error = csvPath + ": clump name " + r.clump + " does not start with CMP_";
            return false;
        }
        const std::string base = r.clump.substr(4);
        const std::vector<Node> nodes = NodesOf(r);
        out += "object OBJ_" + base + " model MDL_" + base + "\nmodel MDL_" + base + "\n";
        if (IsStructure(r))
            HitMesh(out, base, r);
        for (const Node& n : nodes) {
            // Rows can carry the same node names (every animated rock has OBJ_xgsymb1), so each
            // node is declared only where it first appears.
            bool seen = false;
            for (const std::string& d : declared)
                seen = seen || d == n.name;
            if (!seen) {
                out += "object " + n.name + "\n";
                declared.push_back(n.name);
            }
        }
        // The clump lists the row's own object and then all of its nodes, whether the row is
        // animated or not.
        out += "clump " + r.clump + " children OBJ_" + base;
        for (const Node& n : nodes)
            out += " " + n.name;
        out += "\n";
        if (r.anim.empty())
            continue;
        // The animation moves every node of the row to its offset; the object itself stays at 0.
        animations += "animation " + r.anim + " frames 2\nkeys object OBJ_" + base + "\ntranslation const 0 0 0\nendkeys\n";
        for (const Node& n : nodes)
            animations += "keys object " + n.name + "\ntranslation const " + Num(n.x) + " " + Num(n.z) + " " + Num(n.h) +
                          "\nendkeys\n";
        // Each animation has two frames and stops at frame 1, holding the constant offsets.
        animations += "frame 1\nstop\nendanim\n";
    }
    // The entry points, offsets from the main structure's centre: one as a point, one as a placement.
    out += "point DMY_inpoint0 -2400 0 0\nplacement DMY_inpoint1 2400 0 0 0 0 0\n";
    out += animations + "end\n";
    return true;
}
