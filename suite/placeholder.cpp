// placeholder until the store lands
namespace zivuder::suite {}
